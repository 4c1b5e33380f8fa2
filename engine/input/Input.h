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

// What the game reads: the touches held, the device's acceleration (in g),
// the back key, and pointer presses and navigation keys for the interface.
// Desktop adapters and scripted input feed it; the state a frame sees is
// fixed at the start of that frame.
class Input : public Module {
  public:
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int i) const { return touches_.at(static_cast<size_t>(i)); }
    Vec3 acceleration() const { return acceleration_; }
    bool backPressed() const { return nav(NavKey::Back); }
    bool nav(NavKey k) const { return navPressed_[static_cast<int>(k)]; }
    // A press that began and a release that ended this frame, for buttons.
    bool pointerPressed() const { return pointerPressed_; }
    bool pointerReleased() const { return pointerReleased_; }
    Vec2 pointerPosition() const { return pointer_; }

    // --- feeding
    struct Source {
        std::vector<Touch> touches; // in the order the fingers went down
        Vec3 acceleration;
        bool pointerDown = false;
        Vec2 pointer;
    };
    // Sources are merged: touches of every source in order, acceleration summed.
    void setSource(int slot, const Source& s);
    void clearSource(int slot);
    void pressNav(NavKey k) { pendingNav_[static_cast<int>(k)] = true; }
    void clearAll();

    void beginFrame(World&) override;

    // One frame's input after the sources are merged: what a recording keeps.
    struct Frame {
        std::vector<Touch> touches; // ids and positions; phases are derived
        Vec3 acceleration;
        bool pointerDown = false;
        Vec2 pointer;
        uint8_t nav = 0; // bit per NavKey pressed this frame
        friend bool operator==(const Frame&, const Frame&);
    };
    // Sees each frame's merged input and may replace it (recording, replay).
    using FrameHook = std::function<void(Frame&)>;
    void setFrameHook(FrameHook hook) { hook_ = std::move(hook); }

    static constexpr int kSlots = 4;
    enum Slot { Fingers = 0, Mouse = 1, Keys = 2, Script = 3 };

  private:
    FrameHook hook_;
    Source sources_[kSlots];
    bool used_[kSlots] = {};
    std::vector<Touch> touches_;
    std::vector<int> held_; // finger ids held last frame
    Vec3 acceleration_;
    bool navPressed_[static_cast<int>(NavKey::Count)] = {};
    bool pendingNav_[static_cast<int>(NavKey::Count)] = {};
    bool pointerWasDown_ = false;
    int pointerSlot_ = -1; // the source whose pointer is down
    bool pointerPressed_ = false;
    bool pointerReleased_ = false;
    Vec2 pointer_;
};

} // namespace engine
