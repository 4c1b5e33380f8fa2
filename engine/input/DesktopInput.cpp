#include "engine/input/DesktopInput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

namespace engine {

DesktopInput::DesktopInput() = default;

DesktopInput::~DesktopInput() {
    if (pad_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad_));
}

void DesktopInput::releaseAll() {
    fingers_.clear();
    mouseDown_ = false;
    left_ = right_ = false;
    heldSide_ = 0;
    stickX_ = 0;
}

void DesktopInput::handle(const void* ev, float pixelScale, int windowHeightPoints) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(ev);
    auto toPixels = [&](int x, int y) {
        return Vec2{static_cast<float>(x) * pixelScale,
                    static_cast<float>(windowHeightPoints - 1 - y) * pixelScale};
    };
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID) break; // fingers arrive on their own
        if (e.button.button == SDL_BUTTON_LEFT) {
            mouseDown_ = true;
            mouse_ = toPixels(e.button.x, e.button.y);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        if (e.button.button == SDL_BUTTON_LEFT) {
            mouseDown_ = false;
            mouse_ = toPixels(e.button.x, e.button.y);
        }
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        mouse_ = toPixels(e.motion.x, e.motion.y);
        break;
    case SDL_FINGERDOWN:
        fingers_.push_back({static_cast<long long>(e.tfinger.fingerId), {e.tfinger.x, e.tfinger.y}});
        break;
    case SDL_FINGERMOTION:
        for (auto& f : fingers_)
            if (f.id == static_cast<long long>(e.tfinger.fingerId)) f.pos = {e.tfinger.x, e.tfinger.y};
        break;
    case SDL_FINGERUP:
        fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(),
                                      [&](const Finger& f) {
                                          return f.id == static_cast<long long>(e.tfinger.fingerId);
                                      }),
                       fingers_.end());
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        bool down = e.type == SDL_KEYDOWN;
        SDL_Keycode k = e.key.keysym.sym;
        if (k == SDLK_LEFT || k == SDLK_a) {
            left_ = down;
            if (down) heldSide_ = -1;
        }
        if (k == SDLK_RIGHT || k == SDLK_d) {
            right_ = down;
            if (down) heldSide_ = 1;
        }
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
        if (!pad_) {
            pad_ = SDL_GameControllerOpen(e.cdevice.which);
            if (pad_ && SDL_GameControllerHasSensor(static_cast<SDL_GameController*>(pad_), SDL_SENSOR_ACCEL))
                hasAccel_ = SDL_GameControllerSetSensorEnabled(static_cast<SDL_GameController*>(pad_),
                                                               SDL_SENSOR_ACCEL, SDL_TRUE) == 0;
        }
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (pad_ && SDL_GameControllerFromInstanceID(e.cdevice.which) == pad_) {
            SDL_GameControllerClose(static_cast<SDL_GameController*>(pad_));
            pad_ = nullptr;
            hasAccel_ = false;
            stickX_ = accelX_ = 0;
        }
        break;
    case SDL_CONTROLLERAXISMOTION:
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
            float v = static_cast<float>(e.caxis.value) / 32767.0f;
            stickX_ = std::fabs(v) < 0.12f ? 0.0f : std::clamp(v, -1.0f, 1.0f); // stick rest noise
        }
        break;
    case SDL_CONTROLLERSENSORUPDATE:
        if (e.csensor.sensor == SDL_SENSOR_ACCEL) accelX_ = e.csensor.data[0] / SDL_STANDARD_GRAVITY;
        break;
    default:
        break;
    }
}

void DesktopInput::update(Input& input, int w, int h) {
    Input::Source fingers;
    for (size_t i = 0; i < fingers_.size(); ++i) {
        Touch t;
        t.fingerId = static_cast<int>(i);
        t.position = {fingers_[i].pos.x * static_cast<float>(w),
                      (1.0f - fingers_[i].pos.y) * static_cast<float>(h)};
        fingers.touches.push_back(t);
    }
    if (!fingers_.empty()) {
        fingers.pointerDown = true;
        fingers.pointer = fingers.touches.front().position;
    }
    input.setSource(Input::Fingers, fingers);

    Input::Source mouse;
    mouse.pointer = mouse_;
    if (mouseDown_) {
        mouse.pointerDown = true;
        mouse.touches.push_back({0, mouse_, TouchPhase::Began});
    }
    input.setSource(Input::Mouse, mouse);

    Input::Source keys;
    int side = 0;
    if (left_ && right_)
        side = heldSide_;
    else if (left_)
        side = -1;
    else if (right_)
        side = 1;
    if (side != 0) {
        float x = side < 0 ? static_cast<float>(w) * 0.25f : static_cast<float>(w) * 0.75f;
        keys.touches.push_back({0, {x, static_cast<float>(h) * 0.5f}, TouchPhase::Began});
    }
    keys.acceleration = {hasAccel_ ? accelX_ : stickX_, 0, 0};
    input.setSource(Input::Keys, keys);
}

} // namespace engine
