#pragma once
#include <vector>

#include "engine/input/Input.h"

namespace engine {

// Turns the desktop's devices into what the game reads: a held mouse button
// is a touch where the pointer is, Left/Right (and A/D) a touch on that half
// of the screen, fingers are touches, a gamepad's left stick or its
// accelerometer is the tilt, Escape and the back key are the back key.
class DesktopInput {
  public:
    DesktopInput();
    ~DesktopInput();
    // An SDL_Event; `pixelScale` maps window points to drawable pixels.
    void handle(const void* sdlEvent, float pixelScale, int windowHeightPoints);
    // Hands this frame's state to the input module.
    void update(Input& input, int screenWidth, int screenHeight);
    void releaseAll();

  private:
    struct Finger {
        long long id;
        Vec2 pos; // normalised 0..1, y down
    };
    std::vector<Finger> fingers_;
    bool mouseDown_ = false;
    Vec2 mouse_;       // pixels, y up
    int heldSide_ = 0; // key steering: -1 left, +1 right, 0 none
    bool left_ = false, right_ = false;
    float stickX_ = 0;
    float accelX_ = 0;
    bool hasAccel_ = false;
    void* pad_ = nullptr;
};

} // namespace engine
