#pragma once
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/Tilt.h"

namespace engine {

// Where the game's screen lies in the window, to take a pointer from the
// window's coordinates to the screen's pixels (origin bottom left). The mouse
// comes in window points, fingers as shares of the window; the drawable may
// have more pixels than the window has points (high DPI), and a wider window
// holds the screen as a centred column `left` pixels in.
struct PointerMapping {
    int windowWidth = 1, windowHeight = 1; // points
    int pixelWidth = 1, pixelHeight = 1;   // the drawable
    int left = 0;                          // the screen's column, in pixels

    Vec2 fromPoints(float x, float y) const {
        const float sx = static_cast<float>(pixelWidth) / static_cast<float>(windowWidth);
        const float sy = static_cast<float>(pixelHeight) / static_cast<float>(windowHeight);
        // A point's centre: a click on the last row of points is still on the screen.
        return {(x + 0.5f) * sx - static_cast<float>(left),
                static_cast<float>(pixelHeight) - (y + 0.5f) * sy};
    }
    Vec2 fromShares(float x, float y) const {
        return {x * static_cast<float>(pixelWidth) - static_cast<float>(left),
                (1.0f - y) * static_cast<float>(pixelHeight)};
    }
};

// Every binding of the desktop's devices to what the game reads, in one place:
// - the mouse's left button and each finger are pointers (a touch while held,
//   and they press buttons), queued as they go down, move and come up;
// - Left/Right (and A/D), the pad's d-pad and its left stick hold a touch on
//   that half of the screen; keys and stick also tilt the device, smoothly,
//   as far as a person tilts a phone to steer; all of them together with a
//   motion sensor's reading (a pad's or the device's own);
// - arrows and W/S, the d-pad move the interface focus; Enter, Space and the
//   pad's A press; Escape, the back key and the pad's B or Back are the back key.
// SDL events come in through handle(); tests and other platforms call the
// device-neutral methods below it.
class DesktopInput {
  public:
    enum class Key { Left, Right, Up, Down, A, D, W, S, Enter, Space, Escape, Back };
    enum class PadButton { A, B, Back, DpadUp, DpadDown, DpadLeft, DpadRight };
    // What the keys tilt to, in g (a phone tilted about 15 degrees), and how
    // long they take to get there and back.
    static constexpr float kKeyTilt = 0.25f;
    static constexpr float kKeyTiltSeconds = 0.3f;
    // A full stick tilts as far as the keys; inside the dead zone it rests,
    // and past the half it holds that half of the screen.
    static constexpr float kStickTilt = kKeyTilt;
    static constexpr float kStickDeadZone = 0.15f;
    static constexpr float kStickHalf = 0.5f;

    explicit DesktopInput(Input& input) : input_(input) {}
    ~DesktopInput();
    DesktopInput(const DesktopInput&) = delete;
    DesktopInput& operator=(const DesktopInput&) = delete;

    // An SDL_Event as SDL delivers it: window points and shares of the
    // window (the renderer keeps SDL from mapping them into a viewport).
    void handle(const void* sdlEvent, const PointerMapping& window);

    void key(Key k, bool down);
    void padButton(PadButton b, bool down);
    void padConnected(bool connected);
    void padStick(float x); // -1..1
    // A motion sensor's reading with gravity, in g: the first one tells the
    // game there is a sensor to tilt.
    void motion(Vec3 reading, bool fromPad = false);
    // Whether a keyboard is there to play with (a phone has none until a key comes).
    void keyboardPresent(bool present);
    // Once per frame: the held keys and the tilt to the input module.
    void update(int screenWidth, int screenHeight, float dt);
    // The window lost focus: nothing stays held.
    void releaseAll();

  private:
    int fingerSlot(long long sdlId, bool make);

    Input& input_;
    std::vector<long long> fingers_; // SDL finger ids by pointer slot; -1 free
    bool mouseDown_ = false;
    bool leftArrow_ = false, rightArrow_ = false, aKey_ = false, dKey_ = false;
    bool padLeft_ = false, padRight_ = false;
    int lastSide_ = 0; // the side pressed last wins while both are held
    float keyTilt_ = 0;
    float stickX_ = 0;
    float sensorTilt_ = 0;
    TiltSense sense_;
    bool hasPad_ = false, hasSensor_ = false, padSensor_ = false, hasKeyboard_ = true;
    void* pad_ = nullptr;
    Input::Source sent_;
    bool sentOnce_ = false;
};

} // namespace engine
