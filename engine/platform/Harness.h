#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/DesktopInput.h"
#include "engine/platform/Engine.h"

namespace engine {

// Drives a headless engine the way a player or a tester would: frames and
// seconds at the fixed frame time, touches, tilt, the back key, button presses
// by object name, labels and objects by name or tag.
class Harness {
  public:
    explicit Harness(Engine& e) : e_(e) {}
    Engine& engine() { return e_; }
    World& world() { return e_.world(); }

    void frames(long long n);
    // Steps whole frames until this much game time has passed (at least one frame).
    void seconds(double s);
    // Steps until the predicate holds or the limit passes; true when it held.
    bool until(const std::function<bool()>& pred, double maxSeconds);

    // Touches in screen pixels (origin bottom left); the first one counts first.
    void touch(std::vector<float> xs);
    void touchX(float x) { touch({x}); }
    // -1: the left half, +1: the right half.
    void touchSide(int side);
    void release();
    void tilt(float gx);
    void pressBack();
    void pressNav(NavKey k);
    // The desktop window's own events, as the window loop hands them on.
    void windowEvent(Engine::WindowEvent e) { e_.windowEvent(e); }

    // Pointer events as a finger or the mouse makes them, queued for the next
    // frame (screen pixels, origin bottom left); `pointer` tells fingers apart.
    void pointerDown(Vec2 at, int pointer = 0);
    void pointerMove(Vec2 at, int pointer = 0);
    void pointerUp(Vec2 at, int pointer = 0);
    // A press and release inside one frame, then that frame.
    void tap(Vec2 at, int pointer = 0);
    // The centre of the named object's interface rectangle on the screen.
    Vec2 centreOf(std::string_view objectName) const;
    // Keys and gamepad through the desktop's own bindings.
    void key(DesktopInput::Key k, bool down);
    void pressKey(DesktopInput::Key k); // down and up before the next frame

    // Presses the button on the named object; false when it is missing, hidden or disabled.
    bool click(std::string_view objectName);
    std::string label(std::string_view objectName) const;
    GameObject* find(std::string_view name) const;
    std::vector<GameObject*> withTag(std::string_view tag) const;
    bool shown(std::string_view objectName) const; // exists and active in the hierarchy

  private:
    Engine& e_;
    Input::Source script_;
};

} // namespace engine
