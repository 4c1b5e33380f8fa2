/*
 * Turns SDL events into the pointers, focus keys and tilt that the input module takes. handle()
 * picks an event apart and calls the device-neutral methods. Pointer events and focus presses go
 * straight to input_, while the held side keys, the stick and the accelerometer just change fields
 * here. update() folds those fields into one source, so it has to run before Input::beginFrame()
 * to count in that frame.
 */
#include "engine/input/DesktopInput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

namespace engine {

DesktopInput::~DesktopInput() {
    if (pad_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad_));
}

void DesktopInput::releaseAll() {
    // Fingers still down lose their slots, so their later motion and lift find none and are
    // ignored. keyTilt_ is left alone: update() eases it back to level.
    fingers_.clear();
    mouseDown_ = false;
    leftArrow_ = rightArrow_ = aKey_ = dKey_ = false;
    lastSide_ = 0;
    stickX_ = 0;
    input_.releasePointers();
}

// Gives a finger a small number that stays the same until it lifts. With ids 7 and 9 in slots 0
// and 1, lifting 7 frees slot 0 for the next finger while 9 keeps slot 1. Without make, an unknown
// id gives -1.
int DesktopInput::fingerSlot(long long id, bool make) {
    for (size_t i = 0; i < fingers_.size(); ++i)
        if (fingers_[i] == id) return static_cast<int>(i);
    if (!make) return -1;
    // The lowest free slot, as a phone numbers its fingers.
    for (size_t i = 0; i < fingers_.size(); ++i)
        if (fingers_[i] < 0) {
            fingers_[i] = id;
            return static_cast<int>(i);
        }
    fingers_.push_back(id);
    return static_cast<int>(fingers_.size() - 1);
}

// Left and Right do double duty: they set a held flag for update() and, on the way down, also
// press a focus key. A and D set the flag alone.
void DesktopInput::key(Key k, bool down) {
    switch (k) {
    case Key::Left:
        leftArrow_ = down;
        break;
    case Key::Right:
        rightArrow_ = down;
        break;
    case Key::A:
        aKey_ = down;
        break;
    case Key::D:
        dKey_ = down;
        break;
    default:
        break;
    }
    if (down && (k == Key::Left || k == Key::A)) lastSide_ = -1;
    if (down && (k == Key::Right || k == Key::D)) lastSide_ = 1;
    if (!down) return;
    switch (k) {
    case Key::Up:
    case Key::W:
        input_.pressNav(NavKey::Up);
        break;
    case Key::Down:
    case Key::S:
        input_.pressNav(NavKey::Down);
        break;
    case Key::Left:
        input_.pressNav(NavKey::Left);
        break;
    case Key::Right:
        input_.pressNav(NavKey::Right);
        break;
    case Key::Enter:
    case Key::Space:
        input_.pressNav(NavKey::Submit);
        break;
    case Key::Escape:
    case Key::Back:
        input_.pressNav(NavKey::Back);
        break;
    default:
        break;
    }
}

void DesktopInput::padButton(PadButton b) {
    switch (b) {
    case PadButton::A:
        input_.pressNav(NavKey::Submit);
        break;
    case PadButton::B:
    case PadButton::Back:
        input_.pressNav(NavKey::Back);
        break;
    case PadButton::DpadUp:
        input_.pressNav(NavKey::Up);
        break;
    case PadButton::DpadDown:
        input_.pressNav(NavKey::Down);
        break;
    case PadButton::DpadLeft:
        input_.pressNav(NavKey::Left);
        break;
    case PadButton::DpadRight:
        input_.pressNav(NavKey::Right);
        break;
    }
}

void DesktopInput::padConnected(bool connected, bool hasAccelerometer) {
    hasPad_ = connected;
    hasAccel_ = connected && hasAccelerometer;
    // Old readings would otherwise carry over to the next pad until its first event.
    if (!connected) stickX_ = accelX_ = 0;
}

void DesktopInput::padStick(float x) {
    // Small values become 0 and the rest pass unscaled, so 0.1 gives 0 and 0.2 gives 0.2. The
    // clamp catches SDL's lowest axis value, -32768, which handle() turns into slightly less than
    // -1.
    stickX_ = std::fabs(x) < 0.12f ? 0.0f : std::clamp(x, -1.0f, 1.0f); // stick rest noise
}

void DesktopInput::padAccel(float gx) {
    accelX_ = gx;
}

void DesktopInput::update(int w, int h, float dt) {
    bool left = leftArrow_ || aKey_, right = rightArrow_ || dKey_;
    // With both sides held the later press wins; letting one go falls back to the other.
    int side = left && right ? lastSide_ : left ? -1 : right ? 1 : 0;
    Input::Source keys;
    if (side != 0) {
        float x = side < 0 ? static_cast<float>(w) * 0.25f : static_cast<float>(w) * 0.75f;
        // The id is 0 for either side, so switching sides without a frame in between reads as one
        // touch that moved. Input::apply() sets the real phase.
        keys.touches.push_back({0, {x, static_cast<float>(h) * 0.5f}, TouchPhase::Began});
    }
    // Without a sensor or a pad the keys stand in for tilting the device.
    float target = static_cast<float>(side) * kKeyTilt;
    // At 60 frames a second this is about 0.014 g, or some 18 frames from level to full tilt. The
    // max keeps a negative dt from turning the motion around.
    float step = kKeyTilt / kKeyTiltSeconds * std::max(dt, 0.0f);
    keyTilt_ = keyTilt_ < target ? std::min(target, keyTilt_ + step) : std::max(target, keyTilt_ - step);
    // One device wins outright: accelerometer, then stick, then keys. A stick at rest therefore
    // gives 0 even while keys are held.
    float tilt = hasAccel_ ? accelX_ : hasPad_ ? stickX_ : keyTilt_;
    keys.acceleration = {tilt, 0, 0};
    input_.setTiltSensor(hasPad_ || hasAccel_);
    // Input keeps a source until it is replaced, so an unchanged one need not be sent again.
    // sentOnce_ gets the first one through even if it equals the empty sent_.
    if (!sentOnce_ || !(keys == sent_)) {
        input_.setSource(Input::Keys, keys);
        sent_ = std::move(keys);
        sentOnce_ = true;
    }
}

namespace {
// Returns false for an unbound key and leaves out untouched, so the caller must test the result
// before reading it.
bool KeyOf(SDL_Keycode k, DesktopInput::Key& out) {
    using K = DesktopInput::Key;
    switch (k) {
    case SDLK_LEFT:
        out = K::Left;
        return true;
    case SDLK_RIGHT:
        out = K::Right;
        return true;
    case SDLK_UP:
        out = K::Up;
        return true;
    case SDLK_DOWN:
        out = K::Down;
        return true;
    case SDLK_a:
        out = K::A;
        return true;
    case SDLK_d:
        out = K::D;
        return true;
    case SDLK_w:
        out = K::W;
        return true;
    case SDLK_s:
        out = K::S;
        return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        out = K::Enter;
        return true;
    case SDLK_SPACE:
        out = K::Space;
        return true;
    case SDLK_ESCAPE:
        out = K::Escape;
        return true;
    case SDLK_AC_BACK:
        out = K::Back;
        return true;
    default:
        return false;
    }
}

bool PadButtonOf(Uint8 b, DesktopInput::PadButton& out) {
    using P = DesktopInput::PadButton;
    switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
        out = P::A;
        return true;
    case SDL_CONTROLLER_BUTTON_B:
        out = P::B;
        return true;
    case SDL_CONTROLLER_BUTTON_BACK:
        out = P::Back;
        return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        out = P::DpadUp;
        return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        out = P::DpadDown;
        return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        out = P::DpadLeft;
        return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        out = P::DpadRight;
        return true;
    default:
        return false;
    }
}
} // namespace

void DesktopInput::handle(const void* ev, float pixelScale, int wh, int sw, int sh) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(ev);
    // SDL counts y from the top and the game from the bottom. In a window 800 points high at scale
    // 2, y 0 becomes 1598 and y 799 becomes 0.
    auto toPixels = [&](int x, int y) {
        return Vec2{static_cast<float>(x) * pixelScale, static_cast<float>(wh - 1 - y) * pixelScale};
    };
    auto fingerPixels = [&](float x, float y) {
        return Vec2{x * static_cast<float>(sw), (1.0f - y) * static_cast<float>(sh)};
    };
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
            break; // fingers come on their own
        mouseDown_ = true;
        input_.pointerDown(Input::kMousePointer, toPixels(e.button.x, e.button.y));
        break;
    case SDL_MOUSEBUTTONUP:
        // A release whose press was not seen, or was forgotten by releaseAll(), is ignored.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
        mouseDown_ = false;
        input_.pointerUp(Input::kMousePointer, toPixels(e.button.x, e.button.y));
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
        input_.pointerMove(Input::kMousePointer, toPixels(e.motion.x, e.motion.y));
        break;
    case SDL_FINGERDOWN: {
        int slot = fingerSlot(static_cast<long long>(e.tfinger.fingerId), true);
        input_.pointerDown(Input::kFingerPointers + slot, fingerPixels(e.tfinger.x, e.tfinger.y));
        break;
    }
    case SDL_FINGERMOTION: {
        int slot = fingerSlot(static_cast<long long>(e.tfinger.fingerId), false);
        if (slot >= 0)
            input_.pointerMove(Input::kFingerPointers + slot, fingerPixels(e.tfinger.x, e.tfinger.y));
        break;
    }
    case SDL_FINGERUP: {
        int slot = fingerSlot(static_cast<long long>(e.tfinger.fingerId), false);
        if (slot < 0) break;
        // The finger lets go where it was lifted.
        input_.pointerUp(Input::kFingerPointers + slot, fingerPixels(e.tfinger.x, e.tfinger.y));
        fingers_[static_cast<size_t>(slot)] = -1;
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        Key k;
        // Auto-repeat is skipped, or a held arrow would keep moving the focus.
        if (e.key.repeat || !KeyOf(e.key.keysym.sym, k)) break;
        key(k, e.type == SDL_KEYDOWN);
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
        if (!pad_) {
            // For an added pad `which` is a device index, for a removed one an instance id, hence
            // the different lookups. While one pad is open, others that arrive are passed over.
            pad_ = SDL_GameControllerOpen(e.cdevice.which);
            auto* pad = static_cast<SDL_GameController*>(pad_);
            // SDL leaves sensors off until they are enabled, so the accelerometer counts when that
            // call succeeds too; otherwise the stick gives the tilt.
            bool accel = pad && SDL_GameControllerHasSensor(pad, SDL_SENSOR_ACCEL) &&
                         SDL_GameControllerSetSensorEnabled(pad, SDL_SENSOR_ACCEL, SDL_TRUE) == 0;
            if (pad_) padConnected(true, accel);
        }
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (pad_ && SDL_GameControllerFromInstanceID(e.cdevice.which) == pad_) {
            SDL_GameControllerClose(static_cast<SDL_GameController*>(pad_));
            pad_ = nullptr;
            padConnected(false, false);
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN: {
        PadButton b;
        if (PadButtonOf(e.cbutton.button, b)) padButton(b);
        break;
    }
    case SDL_CONTROLLERAXISMOTION:
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) padStick(static_cast<float>(e.caxis.value) / 32767.0f);
        break;
    case SDL_CONTROLLERSENSORUPDATE:
        // SDL reports metres per second squared, so 4.9 becomes about 0.5 g.
        if (e.csensor.sensor == SDL_SENSOR_ACCEL) padAccel(e.csensor.data[0] / SDL_STANDARD_GRAVITY);
        break;
    default:
        break;
    }
}

} // namespace engine
