#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/HeadlessGame.h"
#include "game/core/GameManager.h"
#include "game/frontend/AdsManager.h"
#include "game/services/AdsSetup.h"
#include "game/services/HouseAdsSdk.h"
#include "game/ui/GUIManager.h"

namespace {

using engine::Button;
using engine::GameObject;

struct Shape {
    int width, height;
};
void PrintTo(const Shape& s, std::ostream* os) {
    *os << s.width << "x" << s.height;
}

// Pointers as SDL queues them for a real window: the mouse in window points,
// a finger as shares of the window. SDL's renderer watches its queue and
// rewrites some of them on the way; the game must see each where it was drawn.
struct WindowPointer {
    HeadlessGame& g;
    bool finger;
    void push(bool down, float x, float y) {
        auto* win = static_cast<SDL_Window*>(g.engine().window());
        int w = 0, h = 0;
        SDL_GetWindowSize(win, &w, &h);
        SDL_Event e{};
        if (finger) {
            e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
            e.tfinger.touchId = 1;
            e.tfinger.fingerId = 7;
            e.tfinger.x = x / static_cast<float>(w);
            e.tfinger.y = y / static_cast<float>(h);
            e.tfinger.pressure = 1;
            e.tfinger.windowID = SDL_GetWindowID(win);
        } else {
            e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.windowID = SDL_GetWindowID(win);
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = static_cast<int>(x);
            e.button.y = static_cast<int>(y);
        }
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // Where a point of the game's screen is drawn in the window: the screen
    // is a column `left` pixels in, y upwards.
    engine::Vec2 inWindow(engine::Vec2 c) const {
        const engine::Screen& s = g.world().screen();
        return {static_cast<float>(s.left) + c.x, static_cast<float>(s.height) - c.y};
    }
    void tapWindow(engine::Vec2 at) {
        push(true, at.x, at.y);
        g.frames(1);
        push(false, at.x, at.y);
        g.frames(1);
    }
    void tap(engine::Vec2 c) { tapWindow(inWindow(c)); }
};

bool Within(const GameObject& o, const char* root) {
    for (const engine::Transform* t = &o.transform(); t; t = t->parent())
        if (t->gameObject().name() == root) return true;
    return false;
}

// Every button shown and usable (within `root`, the panel on top), its own
// actions set aside: a tap on the centre of each, where it is drawn now, must
// press that one and no other (also after `beforeEach`).
std::string TapEveryButton(HeadlessGame& g, bool finger, const std::string& where, const char* root = nullptr,
                           const std::function<void()>& beforeEach = {}) {
    std::vector<std::pair<GameObject*, Button*>> buttons;
    for (const auto& owned : g.world().objects())
        if (GameObject* o = owned.get(); o && (!root || Within(*o, root)))
            if (auto* b = o->GetComponent<Button>(); b && b->usable() && o->activeInHierarchy())
                buttons.emplace_back(o, b);
    auto pressed = std::make_shared<std::vector<std::string>>();
    for (auto& [o, b] : buttons) {
        b->onClick.clear();
        b->listeners.clear();
        b->AddListener([pressed, name = o->name()] { pressed->push_back(name); });
    }
    std::string wrong;
    WindowPointer p{g, finger};
    for (auto& [o, b] : buttons) {
        pressed->clear();
        const engine::Vec2 drawn = p.inWindow(engine::RectTransform::Place(*o).rect().center());
        if (beforeEach) beforeEach();
        p.tapWindow(drawn);
        if (*pressed != std::vector<std::string>{o->name()})
            wrong += " " + o->name() + (pressed->empty() ? " (nothing)" : " (" + pressed->front() + ")");
    }
    return buttons.empty() ? where + ": no buttons" : wrong.empty() ? "" : where + ":" + wrong;
}

class PointerPlaces : public ::testing::TestWithParam<Shape> {};

TEST_P(PointerPlaces, ATapOrClickPressesTheButtonDrawnWhereItLands) {
    const Shape shape = GetParam();
    for (bool finger : {false, true}) {
        SCOPED_TRACE(finger ? "finger" : "mouse");
        const HeadlessGameOptions at{
            .scene = -1, .width = shape.width, .height = shape.height, .window = true};
        for (const char* panel : {"", "FeedbackPanel", "QuitPanel"}) {
            HeadlessGame g(at);
            g.loadScene(0);
            if (*panel) g.find(panel)->SetActive(true);
            g.frames(3); // drawn: the renderer has had its viewport on the column
            EXPECT_EQ(TapEveryButton(g, finger, *panel ? panel : "menu", *panel ? panel : nullptr), "");
        }
        HeadlessGame r(at);
        r.loadScene(1);
        ASSERT_TRUE(
            r.until([] { return GameManager::Instance && GameManager::Instance->GetGameState(); }, 15));
        r.frames(2);
        EXPECT_EQ(TapEveryButton(r, finger, "race"), "");
        r.find("PausePanel")->SetActive(true);
        r.frames(2);
        EXPECT_EQ(TapEveryButton(r, finger, "pause panel", "PausePanel"), "");
        r.find("PausePanel")->SetActive(false);
        GUIManager::Instance->ShowGameOverPanel();
        r.frames(3);
        EXPECT_EQ(TapEveryButton(r, finger, "game-over panel", "GameOverPanel"), "");
    }
}

// A window resized to the shape while the menu shows, and tapped before the
// game has drawn a frame of the new shape: the tap lands where that frame
// draws the button.
TEST_P(PointerPlaces, ATapRightAfterAResizeLandsWhereTheNewLayoutDrawsTheButtons) {
    const Shape shape = GetParam();
    for (bool finger : {false, true}) {
        SCOPED_TRACE(finger ? "finger" : "mouse");
        HeadlessGame g({.scene = -1, .width = shape.width, .height = shape.height, .window = true});
        g.loadScene(0);
        g.frames(3);
        auto* win = static_cast<SDL_Window*>(g.engine().window());
        auto resized = [&] {
            SDL_SetWindowSize(win, 600, 600);
            g.frames(2);
            SDL_SetWindowSize(win, shape.width, shape.height);
        };
        EXPECT_EQ(TapEveryButton(g, finger, "menu", nullptr, resized), "");
    }
}

// The house network's full-screen ads draw their own close and skip buttons.
TEST_P(PointerPlaces, TheAdsCloseAndSkipAnswerATapWhereTheyAreDrawn) {
    using ads::HouseAdsSdk;
    const Shape shape = GetParam();
    ASSERT_TRUE(ConfigureAds("house"));
    for (bool finger : {false, true}) {
        SCOPED_TRACE(finger ? "finger" : "mouse");
        HeadlessGame g({.scene = -1, .width = shape.width, .height = shape.height, .window = true});
        g.loadScene(0);
        auto captured = [&] { return g.engine().input().captured(); };
        const engine::Screen& s = g.world().screen();
        const auto w = static_cast<float>(s.width), h = static_cast<float>(s.height);
        WindowPointer p{g, finger};
        g.seconds(AdsManager::interstitialMinInterval + 1); // one may show now, and it has loaded
        AdsManager::Instance->ShowInterstitial(0);
        ASSERT_TRUE(g.until(captured, 1)) << "no interstitial";
        g.seconds(3.2); // its close button shows
        p.tap(HouseAdsSdk::CloseButtonRect(w, h).center());
        g.frames(2);
        EXPECT_FALSE(captured()) << "the interstitial's close";

        ASSERT_TRUE(AdsManager::Instance->GetRewardBasedVideoLoadedState());
        AdsManager::Instance->ShowRewardBasedVideo();
        ASSERT_TRUE(g.until(captured, 1)) << "no video";
        g.seconds(0.5);
        p.tap(HouseAdsSdk::SkipButtonRect(w, h).center());
        g.frames(2);
        EXPECT_FALSE(captured()) << "the video's skip";
    }
    ConfigureAds("off");
}

INSTANTIATE_TEST_SUITE_P(Shapes, PointerPlaces,
                         ::testing::Values(Shape{450, 800}, Shape{844, 390}, Shape{820, 1180},
                                           Shape{1200, 600}),
                         [](const auto& i) {
                             return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
                         });

} // namespace
