#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Module.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended };

// Screen positions are in pixels with the origin at the bottom left.
struct Touch {
    int fingerId = 0;
    Vec2 position;
    TouchPhase phase = TouchPhase::Began;
};

enum class NavKey { Up, Down, Left, Right, Submit, Back, Count };

// One thing that happened between two frames. Pointers (a finger, the mouse)
// go down, move and come up; navigation keys are pressed.
struct InputEvent {
    enum class Kind : uint8_t { Down, Move, Up, Nav };
    Kind kind = Kind::Nav;
    int pointer = 0;
    Vec2 position;
    NavKey key = NavKey::Submit;
    friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

// What the game reads: the touches held, the device's acceleration (in g),
// the back key, and this frame's pointer and key events for the interface.
//
// Pointers and keys are queued as they happen and reach the next frame in
// order, each with its own position, so a press and release between two
// frames is still a tap where it happened. Held state that has no events of
// its own (touches made by keys or scripts, the tilt) comes from sources
// that are read once per frame.
class Input : public Module {
  public:
    // A burst of input (or a crafted replay) cannot make a frame slow: what
    // is held and what one frame takes are capped, and the rest waits.
    static constexpr int kMaxTouches = 10;
    static constexpr int kMaxEventsPerFrame = 32;
    // Each feeder numbers its pointers in a range of its own.
    static constexpr int kFingerPointers = 0, kMousePointer = 1000, kScriptPointers = 3000;

    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int i) const { return touches_.at(static_cast<size_t>(i)); }
    Vec3 acceleration() const { return acceleration_; }
    bool backPressed() const { return nav(NavKey::Back); }
    bool nav(NavKey k) const { return (navMask_ >> static_cast<int>(k)) & 1u; }
    const std::vector<InputEvent>& events() const { return events_; }
    // Where the last pointer event of any frame so far happened.
    Vec2 pointerPosition() const { return pointer_; }
    // What the player has to steer with: a motion sensor that has sent a
    // reading, a gamepad, a keyboard.
    struct Devices {
        bool tiltSensor = false, pad = false, keyboard = true;
        friend bool operator==(const Devices&, const Devices&) = default;
    };
    const Devices& devices() const { return devices_; }
    bool hasTiltSensor() const { return devices_.tiltSensor; }

    // --- feeding
    void pointerDown(int pointer, Vec2 at);
    void pointerMove(int pointer, Vec2 at);
    void pointerUp(int pointer, Vec2 at);
    void pressNav(NavKey k);
    struct Source {
        std::vector<Touch> touches; // held, in the order they went down
        Vec3 acceleration;
        friend bool operator==(const Source&, const Source&);
    };
    // Sources are merged: touches of every source in order, acceleration summed.
    void setSource(int slot, const Source& s);
    void clearSource(int slot);
    void setDevices(const Devices& d) { devices_ = d; }
    // The window lost the pointers (focus gone): forgets them without releases.
    void releasePointers();
    // Lets go of everything: queued events, held pointers, sources.
    void clearAll();

    // While captured (a full-screen overlay such as an ad is up), the game
    // reads no input at all; the overlay reads the frame through raw().
    void setCaptured(bool on) { captured_ = on; }
    bool captured() const { return captured_; }

    void beginFrame(World&) override;

    // One frame's input after the sources are merged: what a recording keeps.
    struct Frame {
        std::vector<InputEvent> events;
        std::vector<Touch> touches; // of the sources: ids and positions; phases are derived
        Vec3 acceleration;
        friend bool operator==(const Frame&, const Frame&);
    };
    const Frame& raw() const { return raw_; }
    // Sees each frame's merged input and may replace it (recording, replay).
    using FrameHook = std::function<void(Frame&)>;
    void setFrameHook(FrameHook hook) { hook_ = std::move(hook); }

    static constexpr int kSlots = 3;
    enum Slot { Keys = 0, Script = 1, Sensors = 2 };

  private:
    struct Held {
        int pointer;
        Vec2 at;
        bool fresh; // went down this frame
    };
    void apply(Frame& f);

    FrameHook hook_;
    Source sources_[kSlots];
    std::vector<InputEvent> queue_;
    std::vector<Held> held_;             // pointers down, in the order they went down
    std::vector<int> heldSourceTouches_; // source touch ids of the last frame
    Frame raw_;
    std::vector<InputEvent> events_;
    std::vector<Touch> touches_;
    Vec3 acceleration_;
    uint32_t navMask_ = 0;
    Vec2 pointer_;
    Devices devices_;
    bool captured_ = false;
};

} // namespace engine
