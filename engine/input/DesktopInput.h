#pragma once
#include <vector>

#include "engine/input/Input.h"

namespace engine {

// Every binding of the desktop's devices to what the game reads, in one place:
// - the mouse's left button and each finger are pointers (a touch while held,
//   and they press buttons), queued as they go down, move and come up;
// - Left/Right (and A/D) hold a touch on that half of the screen; with no
//   motion sensor and no gamepad they also tilt the device, smoothly;
// - arrows and W/S, the d-pad move the interface focus; Enter, Space and the
//   pad's A press; Escape, the back key and the pad's B or Back are the back key;
// - a gamepad's accelerometer, or else its left stick, is the tilt.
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

    explicit DesktopInput(Input& input) : input_(input) {}
    ~DesktopInput();
    DesktopInput(const DesktopInput&) = delete;
    DesktopInput& operator=(const DesktopInput&) = delete;

    // An SDL_Event already in the game screen's place; `pixelScale` maps
    // window points to drawable pixels, fingers come as shares of the screen.
    void handle(const void* sdlEvent, float pixelScale, int windowHeightPoints, int screenWidth,
                int screenHeight);

    void key(Key k, bool down);
    void padButton(PadButton b);
    void padConnected(bool connected, bool hasAccelerometer);
    void padStick(float x);  // -1..1
    void padAccel(float gx); // in g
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
    int lastSide_ = 0; // the side pressed last wins while both are held
    float keyTilt_ = 0;
    float stickX_ = 0;
    float accelX_ = 0;
    bool hasPad_ = false, hasAccel_ = false;
    void* pad_ = nullptr;
    Input::Source sent_;
    bool sentOnce_ = false;
};

} // namespace engine
