/*
 * Drives an engine from a script or a test: the helpers feed it input, step it by whole frames or
 * look up objects by name or tag. Touches and tilt share one script_ record, which is passed to
 * the input again after each change, so changing one keeps the other's last value. Of the input
 * helpers only tap() steps a frame itself; after the others the caller steps with frames(),
 * seconds() or until().
 */
#include "engine/platform/Harness.h"

#include <cmath>

#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void Harness::frames(long long n) {
    for (long long i = 0; i < n; ++i)
        e_.step();
}

void Harness::seconds(double s) {
    // Rounds to the nearest frame, where until() rounds up: at a frame time of 0.04, 0.09 s is
    // 2.25 frames, so 2 here and 3 there. The max keeps a tiny s from stepping nothing.
    long long n = std::max(1LL, static_cast<long long>(std::llround(s / e_.options().fixedFrameTime)));
    frames(n);
}

bool Harness::until(const std::function<bool()>& pred, double maxSeconds) {
    long long n = static_cast<long long>(std::ceil(maxSeconds / e_.options().fixedFrameTime));
    for (long long i = 0; i < n; ++i) {
        if (pred()) return true;
        e_.step();
    }
    // Checks once more so a predicate that turned true in the last step still counts; with a limit
    // of 0 this is the only check.
    return pred();
}

void Harness::touch(std::vector<float> xs) {
    script_.touches.clear();
    float y = static_cast<float>(world().screen().height) * 0.5f;
    // The index becomes the touch id, and all touches sit at half the screen height.
    for (size_t i = 0; i < xs.size(); ++i)
        script_.touches.push_back({static_cast<int>(i), {xs[i], y}, TouchPhase::Began});
    e_.input().setSource(Input::Script, script_);
}

void Harness::touchSide(int side) {
    float w = static_cast<float>(world().screen().width);
    // A screen 800 wide gives x 200 or 600; a side of 0 counts as right.
    touchX(side < 0 ? w * 0.25f : w * 0.75f);
}

void Harness::release() {
    script_.touches.clear();
    e_.input().setSource(Input::Script, script_);
}

void Harness::tilt(float gx) {
    script_.acceleration = {gx, 0, 0};
    e_.input().setSource(Input::Script, script_);
}

void Harness::pointerDown(Vec2 at, int pointer) {
    e_.input().pointerDown(Input::kScriptPointers + pointer, at);
}
void Harness::pointerMove(Vec2 at, int pointer) {
    e_.input().pointerMove(Input::kScriptPointers + pointer, at);
}
void Harness::pointerUp(Vec2 at, int pointer) {
    e_.input().pointerUp(Input::kScriptPointers + pointer, at);
}
void Harness::tap(Vec2 at, int pointer) {
    pointerDown(at, pointer);
    pointerUp(at, pointer);
    frames(1);
}

Vec2 Harness::centreOf(std::string_view name) const {
    GameObject* o = find(name);
    return o ? RectTransform::Place(*o).rect().center() : Vec2{-1, -1};
}

void Harness::key(DesktopInput::Key k, bool down) {
    e_.desktopInput().key(k, down);
}
void Harness::pressKey(DesktopInput::Key k) {
    key(k, true);
    key(k, false);
}

void Harness::pressBack() {
    e_.input().pressNav(NavKey::Back);
}
void Harness::pressNav(NavKey k) {
    e_.input().pressNav(k);
}

// Returns the first match in world order, skipping objects being destroyed but not inactive ones;
// null when nothing matches.
GameObject* Harness::find(std::string_view name) const {
    for (auto& o : e_.world().objects())
        if (!o->destroying() && o->name() == name) return o.get();
    return nullptr;
}

std::vector<GameObject*> Harness::withTag(std::string_view tag) const {
    return e_.world().FindAllWithTag(tag);
}

bool Harness::shown(std::string_view name) const {
    GameObject* o = find(name);
    return o && o->activeInHierarchy();
}

bool Harness::click(std::string_view name) {
    GameObject* o = find(name);
    return o && e_.ui().click(*o);
}

std::string Harness::label(std::string_view name) const {
    GameObject* o = find(name);
    if (!o) return "<no object " + std::string(name) + ">";
    Text* t = o->GetComponent<Text>();
    return t ? t->text : "<no label on " + std::string(name) + ">";
}

} // namespace engine
