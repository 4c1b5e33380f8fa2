/*
 * Drives a small menu, built from JSON, with pointer and key events and checks the clicks, focus
 * and pixels that result. The fixture registers the component types, adds the input and UI
 * modules, builds and wakes the scene, and then attaches listeners. Its helpers hand an event to
 * Input and step the world, so checks see the state after a whole frame. Clicks reach two logs:
 * clicks through listeners added in code, and g_calls through the method the scene data names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/Printers.h"

using namespace engine;

namespace {

// Global because the scene loader creates Menu from its type name, with no fixture to hand it. It
// outlives each test, so SetUp clears it.
std::vector<std::string> g_calls;

struct Menu : Component {
    // Gives the method the name that the scene's onClick entry for Up uses; the two strings must
    // match.
    static void Describe(Fields<Menu>& f) { f.method("Resume", &Menu::Resume); }
    void Resume() { g_calls.push_back("Resume"); }
};

// A 1080x1920 canvas at its reference size: four buttons in a diamond around
// the centre (540, 960), 200x100 each, and a hidden one.
const char* kScene = R"({"objects": [
  {"name": "Manager", "components": [{"type": "Menu"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "CanvasScaler", "referenceResolution": [1080, 1920]}],
   "children": [
    {"name": "Up", "components": [
       {"type": "RectTransform", "sizeDelta": [200, 100], "anchoredPosition": [0, 300]},
       {"type": "Image", "color": "#ffffff"},
       {"type": "Button", "onClick": [{"target": "Manager", "method": "Resume"}]}]},
    {"name": "Left", "components": [
       {"type": "RectTransform", "sizeDelta": [200, 100], "anchoredPosition": [-300, 0]},
       {"type": "Image"}, {"type": "Button"}]},
    {"name": "Right", "components": [
       {"type": "RectTransform", "sizeDelta": [200, 100], "anchoredPosition": [300, 0]},
       {"type": "Image"}, {"type": "Button"}]},
    {"name": "Down", "components": [
       {"type": "RectTransform", "sizeDelta": [200, 100], "anchoredPosition": [0, -300]},
       {"type": "Image"}, {"type": "Button"}],
     "children": [{"name": "Label", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       {"type": "Text", "text": "GO", "alignment": "MiddleCenter", "fontSize": 40}]}]},
    {"name": "Hidden", "active": false, "components": [
       {"type": "RectTransform", "sizeDelta": [200, 100], "anchoredPosition": [0, -600]},
       {"type": "Image"}, {"type": "Button"}]}
  ]}
]})";

// Button centres in screen pixels, y upwards: the canvas centre plus anchoredPosition, so Up is
// (540, 960 + 300). kNowhere is the gap in the middle: Left ends at x 340 and Up begins at y 1210.
const Vec2 kUp{540, 1260}, kLeft{240, 960}, kRight{840, 960}, kDown{540, 660}, kNowhere{540, 960};

struct ButtonTest : ::testing::Test {
    // Modules outlive the world they are added to.
    std::unique_ptr<Renderer> r;
    Input input;
    UiSystem ui;
    // Declared after the modules because C++ destroys members in reverse order, so the world goes
    // first.
    World w;
    std::vector<std::string> clicks;

    void SetUp() override {
        g_calls.clear();
        // Types must be registered before BuildScene, which finds them by the names in the JSON.
        RegisterUiComponents();
        RegisterComponent<Menu>("Menu");
        w.addModule(&input);
        w.addModule(&ui);
        BuildScene(w, Json::parse(kScene), "buttons");
        w.AwakePending();
        // n is captured by value; it points to a string literal, so it stays valid after the loop.
        // Hidden gets no listener, so its test checks what ui.click returns.
        for (const char* n : {"Up", "Left", "Right", "Down"})
            button(n).AddListener([this, n] { clicks.push_back(n); });
        w.step(1.0f / 60);
    }
    // Returns the first object with this name, active or not. A misspelt name throws and fails the
    // test instead of giving a null object.
    GameObject& obj(const char* name) {
        for (auto& o : w.objects())
            if (o->name() == name) return *o;
        throw std::runtime_error(name);
    }
    // The object must have a Button, since the pointer is dereferenced unchecked.
    Button& button(const char* name) { return *obj(name).GetComponent<Button>(); }
    // The pointer held (or not) at this place for a frame.
    bool pointerHeld = false;
    // Turns a held or not held state into events: the first down is a press, further downs are
    // moves, and the first up is a release. An up with nothing held sends no event but still steps
    // a frame. pointerHeld changes after the three checks, because each needs the old state.
    void pointer(bool down, Vec2 at) {
        if (down && !pointerHeld) input.pointerDown(0, at);
        if (down && pointerHeld) input.pointerMove(0, at);
        if (!down && pointerHeld) input.pointerUp(0, at);
        pointerHeld = down;
        w.step(1.0f / 60);
    }
    // Takes two frames, one for the press and one for the release.
    void tap(Vec2 at) {
        pointer(true, at);
        pointer(false, at);
    }
    void key(NavKey k) {
        input.pressNav(k);
        w.step(1.0f / 60);
    }
};

TEST_F(ButtonTest, PressAndReleaseOnTheButtonClicksItOnce) {
    pointer(true, kUp);
    EXPECT_TRUE(button("Up").pressed());
    EXPECT_TRUE(clicks.empty());
    // Held in place for another frame, which must not add a second click.
    pointer(true, kUp);
    pointer(false, kUp);
    EXPECT_EQ(clicks, std::vector<std::string>{"Up"});
    EXPECT_EQ(g_calls, std::vector<std::string>{"Resume"}); // bound by data
    EXPECT_FALSE(button("Up").pressed());
    // This is (540, 700), inside Down, which spans y 610 to 710. The label stretches over the
    // whole button, so the press has to pass through it.
    tap(kDown + Vec2{0, 40}); // on its label, which is not a target itself
    EXPECT_EQ(clicks, (std::vector<std::string>{"Up", "Down"}));
}

TEST_F(ButtonTest, NoClickWhenThePressAndReleaseDoNotMeetOnOneButton) {
    pointer(true, kUp);
    pointer(true, kNowhere); // dragged off: the pressed look goes
    EXPECT_FALSE(button("Up").pressed());
    pointer(false, kNowhere);
    // Pressed on Left and released on Right: neither button may click.
    pointer(true, kLeft);
    pointer(true, kRight);
    pointer(false, kRight);
    // Pressed on empty ground and dragged onto Right: a release there is not enough without a
    // press on the same button.
    pointer(true, kNowhere);
    pointer(true, kRight);
    pointer(false, kRight);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(ButtonTest, HiddenOrNotInteractableButtonsDoNotClick) {
    button("Left").interactable = false;
    tap(kLeft);
    // ui.click is a second way to click, without a pointer, and must refuse the same buttons that
    // a tap does.
    EXPECT_FALSE(ui.click(obj("Left")));
    obj("Right").SetActive(false);
    tap(kRight);
    EXPECT_FALSE(ui.click(obj("Right")));
    EXPECT_FALSE(ui.click(obj("Hidden")));
    // Switched off while held down: the release does nothing.
    pointer(true, kUp);
    // The press was accepted while Up was still interactable, so the state has to count again at
    // the release.
    button("Up").interactable = false;
    pointer(false, kUp);
    EXPECT_TRUE(clicks.empty());
    // Shows that ui.click does work on a usable button, which gives the refusals above their
    // meaning.
    EXPECT_TRUE(ui.click(obj("Down")));
    EXPECT_EQ(clicks, std::vector<std::string>{"Down"});
}

TEST_F(ButtonTest, TheTopmostTargetTakesThePress) {
    // A panel drawn over Left blocks it; a button drawn over Right takes its taps.
    const char* cover =
        R"({"objects": [{"name": "Over", "components": [{"type": "Canvas", "sortingOrder": 5}],
      "children": [
        {"name": "Panel", "components": [{"type": "RectTransform", "sizeDelta": [300, 300], "anchoredPosition": [-300, 0]},
                                         {"type": "Image", "color": "#00000080"}]},
        {"name": "Top", "components": [{"type": "RectTransform", "sizeDelta": [300, 300], "anchoredPosition": [300, 0]},
                                       {"type": "Button"}]}]}]})";
    // Added to the same world, over the menu. Panel covers x 90 to 390 and y 810 to 1110, hiding
    // all of Left. It has an Image but no Button, so it swallows the tap without a click; Top has
    // a Button and no Image, yet takes its tap.
    BuildScene(w, Json::parse(cover), "cover");
    w.AwakePending();
    button("Top").AddListener([this] { clicks.push_back("Top"); });
    tap(kLeft);
    tap(kRight);
    EXPECT_EQ(clicks, std::vector<std::string>{"Top"});
    // The order is changed on the live canvas, so the next tap must already follow it and reach
    // Left.
    obj("Over").GetComponent<Canvas>()->sortingOrder = -1; // now under the menu
    tap(kLeft);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Top", "Left"}));
}

// Events between two frames, in order: every one of them counts, each at its
// own place, and each pointer presses on its own.
struct EventCase {
    // Also becomes the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // The outer list is frames, the inner one the events sent before that frame's step. An empty
    // inner list is a frame that passes with no input.
    std::vector<std::vector<InputEvent>> frames;
    std::vector<std::string> clicks;
};
using K = InputEvent::Kind;
InputEvent Ev(K k, int pointer, Vec2 at) {
    // The key only fills its field; the test reads kind, pointer and position.
    return {k, pointer, at, NavKey::Submit};
}

class ButtonEvents : public ButtonTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(ButtonEvents, ClickWhereAndWhenThePointerPressedAndReleased) {
    // All events of a frame go in before its single step, so a tap within one frame must be worked
    // out from the events in order, not from the final pointer state.
    for (const auto& frame : GetParam().frames) {
        for (const InputEvent& e : frame) {
            if (e.kind == K::Down) input.pointerDown(e.pointer, e.position);
            if (e.kind == K::Move) input.pointerMove(e.pointer, e.position);
            if (e.kind == K::Up) input.pointerUp(e.pointer, e.position);
        }
        w.step(1.0f / 60);
    }
    EXPECT_EQ(clicks, GetParam().clicks);
}

// Clicks are expected in order of release: with two fingers, Left is pressed first but Right is
// lifted first, giving Right, Left. In MovedAwayRightAfterTheRelease the pointer ends the frame on
// empty ground, yet Up clicks because the release happened over it.
INSTANTIATE_TEST_SUITE_P(
    Buttons, ButtonEvents,
    ::testing::Values(
        EventCase{"TapInsideOneFrame", {{Ev(K::Down, 0, kUp), Ev(K::Up, 0, kUp)}}, {"Up"}},
        EventCase{"PressAndReleaseFramesApart", {{Ev(K::Down, 0, kUp)}, {}, {Ev(K::Up, 0, kUp)}}, {"Up"}},
        EventCase{"ReleasedOverAnotherButton",
                  {{Ev(K::Down, 0, kUp)}, {Ev(K::Move, 0, kDown)}, {Ev(K::Up, 0, kDown)}},
                  {}},
        EventCase{"ReleasedOverAnotherInsideOneFrame",
                  {{Ev(K::Down, 0, kUp), Ev(K::Move, 0, kDown), Ev(K::Up, 0, kDown)}},
                  {}},
        EventCase{"MovedAwayRightAfterTheRelease",
                  {{Ev(K::Down, 0, kUp)}, {Ev(K::Up, 0, kUp), Ev(K::Move, 0, kNowhere)}},
                  {"Up"}},
        EventCase{
            "TwoTapsInsideOneFrame",
            {{Ev(K::Down, 0, kLeft), Ev(K::Up, 0, kLeft), Ev(K::Down, 0, kRight), Ev(K::Up, 0, kRight)}},
            {"Left", "Right"}},
        EventCase{"TwoFingersTheSecondLiftingFirst",
                  {{Ev(K::Down, 0, kLeft)},
                   {Ev(K::Down, 1, kRight)},
                   {Ev(K::Up, 1, kRight)},
                   {Ev(K::Up, 0, kLeft)}},
                  {"Right", "Left"}},
        EventCase{"TheSecondFingerLiftsOffItsButton",
                  {{Ev(K::Down, 0, kLeft), Ev(K::Down, 1, kRight)},
                   {Ev(K::Up, 1, kNowhere)},
                   {Ev(K::Up, 0, kLeft)}},
                  {"Left"}},
        EventCase{"AReleaseWithoutAPress", {{Ev(K::Up, 0, kUp)}}, {}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ButtonTest, ArrowsFollowTheReadingOrderOneStepAPressAndSubmitClicksTheFocus) {
    // Nothing has focus until a key or tap gives it.
    EXPECT_EQ(ui.focused(), nullptr);
    key(NavKey::Down); // the first key picks the top button
    EXPECT_EQ(ui.focused(), &obj("Up"));
    EXPECT_TRUE(button("Up").focused());
    key(NavKey::Down); // rows top to bottom, each left to right
    EXPECT_EQ(ui.focused(), &obj("Left"));
    EXPECT_FALSE(button("Up").focused());
    key(NavKey::Right);
    EXPECT_EQ(ui.focused(), &obj("Right"));
    key(NavKey::Down);
    EXPECT_EQ(ui.focused(), &obj("Down"));
    key(NavKey::Down); // the last one: stays
    EXPECT_EQ(ui.focused(), &obj("Down"));
    button("Right").interactable = false;
    key(NavKey::Up); // skips the switched-off button
    EXPECT_EQ(ui.focused(), &obj("Left"));
    button("Right").interactable = true;
    // Four presses before one frame are four steps.
    for (int i = 0; i < 4; ++i)
        input.pressNav(NavKey::Up);
    // Starting from Left, the first Up reaches the top button and the other three stay there; two
    // Downs then go to Left and Right. Summing the six presses to two steps up would end on Up,
    // and wrapping round would end on Down.
    input.pressNav(NavKey::Down);
    input.pressNav(NavKey::Down);
    w.step(1.0f / 60);
    EXPECT_EQ(ui.focused(), &obj("Right"));
    EXPECT_TRUE(clicks.empty());
    key(NavKey::Submit);
    EXPECT_EQ(clicks, std::vector<std::string>{"Right"});
    // A tap moves the focus where it was, hidden: the next key goes on from there.
    tap(kLeft);
    // The tap put the focus on Left, so the Down that follows reaches Right instead of starting
    // again at the top.
    EXPECT_FALSE(ui.focusVisible());
    key(NavKey::Down);
    EXPECT_EQ(ui.focused(), &obj("Right"));
}

TEST_F(ButtonTest, APanelsDefaultTakesTheFocusAndTheFirstSubmitPressesIt) {
    const char* panel =
        R"({"objects": [{"name": "Over", "components": [{"type": "Canvas", "sortingOrder": 5}],
      "children": [{"name": "Panel", "components": [{"type": "RectTransform", "sizeDelta": [1080, 1920]},
                                                    {"type": "Image", "color": "#00000080"}],
        "children": [
          {"name": "No", "components": [{"type": "RectTransform", "sizeDelta": [200, 100], "anchoredPosition": [-200, 0]},
                                        {"type": "Image"}, {"type": "Button"}]},
          {"name": "Yes", "components": [{"type": "RectTransform", "sizeDelta": [200, 100], "anchoredPosition": [200, 0]},
                                         {"type": "Image"}, {"type": "Button", "defaultFocus": true}]}]}]}]})";
    // Puts the focus on Up first, so the Submit below shows that the new panel's default button
    // takes over from an existing focus.
    key(NavKey::Down);
    EXPECT_EQ(ui.focused(), &obj("Up"));
    BuildScene(w, Json::parse(panel), "panel");
    w.AwakePending();
    button("Yes").AddListener([this] { clicks.push_back("Yes"); });
    key(NavKey::Submit);
    EXPECT_EQ(clicks, std::vector<std::string>{"Yes"});
    // No and Yes share a row, with No at x 340 and Yes at x 740, so Left steps back to No.
    key(NavKey::Left);
    EXPECT_EQ(ui.focused(), &obj("No"));
    // A button left out of the keys' way is never focused.
    obj("Over").SetActive(false);
    // With the panel hidden and Up out of the order, Left is the first button: Down lands on it,
    // and Up finds nothing before it and stays.
    button("Up").navigable = false;
    key(NavKey::Down);
    EXPECT_EQ(ui.focused(), &obj("Left"));
    key(NavKey::Up);
    EXPECT_EQ(ui.focused(), &obj("Left"));
}

TEST_F(ButtonTest, PressedLooksDarkerAndFocusIsOutlined) {
    // Only this test needs pixels, so the renderer is made here instead of in SetUp. A step must
    // follow before capture has a frame to show.
    r = Renderer::Offscreen(1080, 1920);
    w.addModule(r.get());
    w.step(1.0f / 60);
    Rgba normal = r->capture().pixel(540, 1260);
    EXPECT_EQ(normal, (Rgba{255, 255, 255, 255}));
    pointer(true, kUp);
    Rgba held = r->capture().pixel(540, 1260);
    EXPECT_LT(held.r, 220);
    // Equal red and green show the white button going darker without taking on a tint there.
    EXPECT_EQ(held.r, held.g);
    pointer(false, kUp); // the focus is on Up now, hidden
    key(NavKey::Down);
    key(NavKey::Down);
    key(NavKey::Down);
    Bitmap b = r->capture();
    // Down spans x 440 to 640, so 441 lies just inside its left edge. Three Downs from the hidden
    // focus on Up pass Left and Right to get here. The next check takes the same spot on Right,
    // which begins at x 740.
    EXPECT_EQ(b.pixel(441, 660), (Rgba{255, 217, 51, 255}));  // the outline's left edge on Down
    EXPECT_EQ(b.pixel(741, 960), (Rgba{255, 255, 255, 255})); // Right is not focused
}

} // namespace
