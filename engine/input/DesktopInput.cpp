/*
 * Turns SDL events into pointers, focus moves, held sides and tilt for the game's input module.
 * handle() decodes an event and either sends a pointer straight on or calls key(), padButton(),
 * padStick() or motion(), which record what is held and send focus presses at once. update(),
 * called once a frame, merges the held state of keys, pad and sensor into one touch and one tilt.
 * Events must therefore be handled before update() for the frame to see them.
 */
#include "engine/input/DesktopInput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

namespace engine {

// The controller opened in handle() is owned here, so this object must go before SDL is shut down.
DesktopInput::~DesktopInput() {
    if (pad_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad_));
}

// Forgetting the fingers and the mouse button makes their late moves and releases count for
// nothing. The key tilt is not cut off: with no key held, update() eases it back to zero.
void DesktopInput::releaseAll() {
    fingers_.clear();
    mouseDown_ = false;
    leftArrow_ = rightArrow_ = aKey_ = dKey_ = false;
    padLeft_ = padRight_ = false;
    lastSide_ = 0;
    stickX_ = 0;
    input_.releasePointers();
}

// Gives a finger the same small number for as long as it is down. Freed slots become -1 and are
// not erased, so the others keep their places: with fingers 7 and 9 in slots 0 and 1, lifting 7
// and putting down 12 gives 12 slot 0 while 9 stays in 1.
int DesktopInput::fingerSlot(long long id, bool make) {
    for (size_t i = 0; i < fingers_.size(); ++i)
        if (fingers_[i] == id) return static_cast<int>(i);
    // A finger that was never seen going down, or was dropped by releaseAll(), has no slot.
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

// The first half records held sides on press and release; the second sends focus moves on presses
// only.
void DesktopInput::key(Key k, bool down) {
    hasKeyboard_ = true;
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
    // Decides between two held sides: Left, then Right gives right, and letting go of Right gives
    // left again, since Left is still held.
    if (down && (k == Key::Left || k == Key::A)) lastSide_ = -1;
    if (down && (k == Key::Right || k == Key::D)) lastSide_ = 1;
    if (!down) return;
    // A and D are absent here: they steer but do not move the focus.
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

// Works as key() does: d-pad left and right both steer and move the focus, while the other buttons
// only send a press.
void DesktopInput::padButton(PadButton b, bool down) {
    if (b == PadButton::DpadLeft) padLeft_ = down;
    if (b == PadButton::DpadRight) padRight_ = down;
    if (down && b == PadButton::DpadLeft) lastSide_ = -1;
    if (down && b == PadButton::DpadRight) lastSide_ = 1;
    if (!down) return;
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

void DesktopInput::padConnected(bool connected) {
    hasPad_ = connected;
    // A pad that has gone sends no releases, so what it held is cleared here. The sensor tilt is
    // dropped only if the last reading came from the pad; the device's own stays.
    if (connected) return;
    stickX_ = 0;
    padLeft_ = padRight_ = false;
    if (padSensor_) hasSensor_ = padSensor_ = false, sensorTilt_ = 0;
}

void DesktopInput::padStick(float x) {
    stickX_ = std::clamp(x, -1.0f, 1.0f);
}

// A rejected reading leaves the last tilt in place. The limit is on the squared length, so
// anything shorter than 0.1 g is ignored.
void DesktopInput::motion(Vec3 reading, bool fromPad) {
    if (!std::isfinite(reading.x) || !std::isfinite(reading.y) || !std::isfinite(reading.z)) return;
    // A sensor at rest still feels gravity: nothing at all is no reading.
    if (reading.sqrMagnitude() < 0.01f) return;
    sensorTilt_ = sense_.tilt(reading);
    hasSensor_ = true;
    padSensor_ = fromPad;
}

void DesktopInput::keyboardPresent(bool present) {
    hasKeyboard_ = present;
}

void DesktopInput::update(int w, int h, float dt) {
    // The stick rests in its dead zone; past it, it tilts in proportion.
    const float stickRoom = std::max(0.0f, std::fabs(stickX_) - kStickDeadZone) / (1 - kStickDeadZone);
    // The part beyond the dead zone is stretched to the full range, so there is no jump at its
    // edge: a stick at 0.575 gives (0.575 - 0.15) / 0.85 = 0.5, a tilt of 0.125.
    const float stickTilt = std::copysign(stickRoom * kStickTilt, stickX_);
    // The stick touches a side only from the half on; at 0.4 it tilts without a touch.
    const int stickSide = stickX_ >= kStickHalf ? 1 : stickX_ <= -kStickHalf ? -1 : 0;
    bool left = leftArrow_ || aKey_ || padLeft_, right = rightArrow_ || dKey_ || padRight_;
    // Keys and d-pad override the stick, which picks the side only when none of them is held.
    int side = left && right ? lastSide_ : left ? -1 : right ? 1 : stickSide;
    Input::Source keys;
    if (side != 0) {
        // The touch lands in the middle of its half: on a screen 1080 wide, at 270 or 810.
        float x = side < 0 ? static_cast<float>(w) * 0.25f : static_cast<float>(w) * 0.75f;
        keys.touches.push_back({0, {x, static_cast<float>(h) * 0.5f}, TouchPhase::Began});
    }
    // Keys (and the d-pad) have no in-between: they ease into the full tilt.
    const int keySide = left && right ? lastSide_ : left ? -1 : right ? 1 : 0;
    float target = static_cast<float>(keySide) * kKeyTilt;
    // Full tilt takes 0.3 s, so a frame of 0.06 s moves it by 0.05, and going from full left to
    // full right takes 0.6 s. A negative dt counts as zero, and the next line stops exactly at the
    // target.
    float step = kKeyTilt / kKeyTiltSeconds * std::max(dt, 0.0f);
    keyTilt_ = keyTilt_ < target ? std::min(target, keyTilt_ + step) : std::max(target, keyTilt_ - step);
    float tilt = sensorTilt_ + keyTilt_ + stickTilt;
    keys.acceleration = {tilt, 0, 0};
    input_.setDevices({.tiltSensor = hasSensor_, .pad = hasPad_, .keyboard = hasKeyboard_});
    // An unchanged state is not sent again. The flag lets the first one through even if it equals
    // the empty sent_.
    if (!sentOnce_ || !(keys == sent_)) {
        input_.setSource(Input::Keys, keys);
        sent_ = std::move(keys);
        sentOnce_ = true;
    }
}

namespace {
// Returns false for a key without a binding and leaves out unset, so callers must test the result
// first. SDL keycodes follow the keyboard layout, not the physical position of the key.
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

// Mouse positions come in points and finger positions as shares of the window, hence the two
// conversions.
void DesktopInput::handle(const void* ev, const PointerMapping& window) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(ev);
    auto toPixels = [&](int x, int y) {
        return window.fromPoints(static_cast<float>(x), static_cast<float>(y));
    };
    auto fingerPixels = [&](float x, float y) { return window.fromShares(x, y); };
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
            break; // fingers come on their own
        mouseDown_ = true;
        input_.pointerDown(Input::kMousePointer, toPixels(e.button.x, e.button.y));
        break;
    case SDL_MOUSEBUTTONUP:
        // A release counts only if its press was taken here and not cancelled by releaseAll()
        // since.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
        mouseDown_ = false;
        input_.pointerUp(Input::kMousePointer, toPixels(e.button.x, e.button.y));
        break;
    case SDL_MOUSEMOTION:
        // Without the button held, the mouse is not reported at all.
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
        // Freed only after the release is sent, so the next finger can take this slot.
        fingers_[static_cast<size_t>(slot)] = -1;
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        Key k;
        // Auto-repeat is dropped, so holding an arrow moves the focus once.
        if (e.key.repeat || !KeyOf(e.key.keysym.sym, k)) break;
        key(k, e.type == SDL_KEYDOWN);
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
        // One pad is used at a time. If opening fails, pad_ stays null and the next added pad gets
        // its turn.
        if (!pad_) {
            pad_ = SDL_GameControllerOpen(e.cdevice.which);
            auto* pad = static_cast<SDL_GameController*>(pad_);
            // Its readings, if it has a sensor, say so.
            if (pad && SDL_GameControllerHasSensor(pad, SDL_SENSOR_ACCEL))
                SDL_GameControllerSetSensorEnabled(pad, SDL_SENSOR_ACCEL, SDL_TRUE);
            if (pad_) padConnected(true);
        }
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        // On removal SDL gives an instance id, not the device index it gave on adding, so the pad
        // is looked up by it; another pad's removal changes nothing.
        if (pad_ && SDL_GameControllerFromInstanceID(e.cdevice.which) == pad_) {
            SDL_GameControllerClose(static_cast<SDL_GameController*>(pad_));
            pad_ = nullptr;
            padConnected(false);
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        PadButton b;
        if (PadButtonOf(e.cbutton.button, b)) padButton(b, e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
    }
    case SDL_CONTROLLERAXISMOTION:
        // The axis runs from -32768 to 32767, so the far left comes out just below -1 and
        // padStick() clamps it.
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) padStick(static_cast<float>(e.caxis.value) / 32767.0f);
        break;
    case SDL_CONTROLLERSENSORUPDATE:
        // SDL reports acceleration in metres per second squared; dividing by standard gravity
        // gives the g that motion() expects, so a pad at rest reads a length of about 1.
        if (e.csensor.sensor == SDL_SENSOR_ACCEL)
            motion(Vec3{e.csensor.data[0], e.csensor.data[1], e.csensor.data[2]} * (1 / SDL_STANDARD_GRAVITY),
                   true);
        break;
    default:
        break;
    }
}

} // namespace engine
