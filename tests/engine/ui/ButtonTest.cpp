#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

using namespace engine;

namespace {

std::vector<std::string> g_calls;

struct Menu : Component {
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

const Vec2 kUp{540, 1260}, kLeft{240, 960}, kRight{840, 960}, kDown{540, 660}, kNowhere{540, 960};

struct ButtonTest : ::testing::Test {
    // Modules outlive the world they are added to.
    std::unique_ptr<Renderer> r;
    Input input;
    UiSystem ui;
    World w;
    std::vector<std::string> clicks;

    void SetUp() override {
        g_calls.clear();
        RegisterUiComponents();
        RegisterComponent<Menu>("Menu");
        w.addModule(&input);
        w.addModule(&ui);
        BuildScene(w, Json::parse(kScene), "buttons");
        w.AwakePending();
        for (const char* n : {"Up", "Left", "Right", "Down"})
            button(n).AddListener([this, n] { clicks.push_back(n); });
        w.step(1.0f / 60);
    }
    GameObject& obj(const char* name) {
        for (auto& o : w.objects())
            if (o->name() == name) return *o;
        throw std::runtime_error(name);
    }
    Button& button(const char* name) { return *obj(name).GetComponent<Button>(); }
    void pointer(bool down, Vec2 at) {
        Input::Source s;
        s.pointerDown = down;
        s.pointer = at;
        input.setSource(Input::Script, s);
        w.step(1.0f / 60);
    }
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
    pointer(true, kUp);
    pointer(false, kUp);
    EXPECT_EQ(clicks, std::vector<std::string>{"Up"});
    EXPECT_EQ(g_calls, std::vector<std::string>{"Resume"}); // bound by data
    EXPECT_FALSE(button("Up").pressed());
    tap(kDown + Vec2{0, 40}); // on its label, which is not a target itself
    EXPECT_EQ(clicks, (std::vector<std::string>{"Up", "Down"}));
}

TEST_F(ButtonTest, NoClickWhenThePressAndReleaseDoNotMeetOnOneButton) {
    pointer(true, kUp);
    pointer(true, kNowhere); // dragged off: the pressed look goes
    EXPECT_FALSE(button("Up").pressed());
    pointer(false, kNowhere);
    pointer(true, kLeft);
    pointer(true, kRight);
    pointer(false, kRight);
    pointer(true, kNowhere);
    pointer(true, kRight);
    pointer(false, kRight);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(ButtonTest, HiddenOrNotInteractableButtonsDoNotClick) {
    button("Left").interactable = false;
    tap(kLeft);
    EXPECT_FALSE(ui.click(obj("Left")));
    obj("Right").SetActive(false);
    tap(kRight);
    EXPECT_FALSE(ui.click(obj("Right")));
    EXPECT_FALSE(ui.click(obj("Hidden")));
    // Switched off while held down: the release does nothing.
    pointer(true, kUp);
    button("Up").interactable = false;
    pointer(false, kUp);
    EXPECT_TRUE(clicks.empty());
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
    BuildScene(w, Json::parse(cover), "cover");
    w.AwakePending();
    button("Top").AddListener([this] { clicks.push_back("Top"); });
    tap(kLeft);
    tap(kRight);
    EXPECT_EQ(clicks, std::vector<std::string>{"Top"});
    obj("Over").GetComponent<Canvas>()->sortingOrder = -1; // now under the menu
    tap(kLeft);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Top", "Left"}));
}

TEST_F(ButtonTest, ArrowsMoveFocusToTheNearestButtonThatWayAndSubmitClicksIt) {
    EXPECT_EQ(ui.focused(), nullptr);
    key(NavKey::Down); // the first key picks the top button
    EXPECT_EQ(ui.focused(), &obj("Up"));
    EXPECT_TRUE(button("Up").focused());
    key(NavKey::Down); // straight below beats the nearer ones off to the side
    EXPECT_EQ(ui.focused(), &obj("Down"));
    EXPECT_FALSE(button("Up").focused());
    key(NavKey::Left);
    EXPECT_EQ(ui.focused(), &obj("Left"));
    key(NavKey::Left); // nothing further left: stays
    EXPECT_EQ(ui.focused(), &obj("Left"));
    button("Right").interactable = false;
    key(NavKey::Right); // skips the switched-off button
    EXPECT_EQ(ui.focused(), &obj("Up"));
    button("Right").interactable = true;
    key(NavKey::Right);
    EXPECT_EQ(ui.focused(), &obj("Right"));
    EXPECT_TRUE(clicks.empty());
    key(NavKey::Submit);
    EXPECT_EQ(clicks, std::vector<std::string>{"Right"});
}

TEST_F(ButtonTest, PressedLooksDarkerAndFocusIsOutlined) {
    r = Renderer::Offscreen(1080, 1920);
    w.addModule(r.get());
    w.step(1.0f / 60);
    Rgba normal = r->capture().pixel(540, 1260);
    EXPECT_EQ(normal, (Rgba{255, 255, 255, 255}));
    pointer(true, kUp);
    Rgba held = r->capture().pixel(540, 1260);
    EXPECT_LT(held.r, 220);
    EXPECT_EQ(held.r, held.g);
    pointer(false, kUp);
    key(NavKey::Down);
    key(NavKey::Down);
    Bitmap b = r->capture();
    EXPECT_EQ(b.pixel(441, 660), (Rgba{255, 217, 51, 255}));  // the outline's left edge on Down
    EXPECT_EQ(b.pixel(741, 960), (Rgba{255, 255, 255, 255})); // Right is not focused
}

} // namespace
