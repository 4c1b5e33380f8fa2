// From 1:3 to 2:1 and through window resizes: every button and label lies on
// the screen and clear of the banner, and so does the player's car.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/HeadlessGame.h"
#include "game/core/GameManager.h"
#include "game/core/SaveManager.h"
#include "game/frontend/AdsManager.h"
#include "game/services/AdsSetup.h"
#include "game/ui/GUIManager.h"
#include "game/world/BackgroundManager.h"
#include "game/world/MapElement.h"
#include "tests/game/ui/Misplaced.h"
#include "tests/support/Printers.h"

namespace {

struct Shape {
    int width, height;
    // gtest finds this by argument-dependent lookup, so a failing case names its parameter as
    // "360x1080" instead of dumping the raw bytes of the struct.
    friend void PrintTo(const Shape& s, std::ostream* os) { *os << s.width << "x" << s.height; }
};

// Also serves as the suffix of each generated test name, so it has to stay unique per shape and
// use only letters and digits: gtest refuses duplicates and punctuation.
std::string Name(const Shape& s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height);
}

using testsupport::Banner;
using testsupport::Misplaced;

// Shared by the parameterised test and the TEST_F further down. The latter runs without a
// parameter, so it must not call GetParam().
class ScreenShapes : public testsupport::WithHouseBanner<Shape> {};

TEST_P(ScreenShapes, TheMenuThePanelsAndTheCarFitAndStayClearOfTheBanner) {
    const Shape shape = GetParam();
    HeadlessGame g({.scene = 0, .width = shape.width, .height = shape.height});
    // Misplaced takes its floor from the banner's height at that moment; with a height of 0 it
    // would only test against the safe area, so nothing is checked before the banner is up.
    ASSERT_TRUE(g.until([] { return Banner() > 0; }, 5)) << "no banner";
    // The game's screen is a portrait column of the window at most 9:16 wide.
    const engine::Screen& s = g.world().screen();
    // The 0.002 leaves room for a width in whole pixels: at 1920x1080 the exact column is 607.5
    // wide, and 608/1080 is 0.5630, just over 0.5625.
    EXPECT_LE(static_cast<float>(s.width) / static_cast<float>(s.height), 9.0f / 16 + 0.002f);
    // The margins left and right are equal, except that an odd pixel left over goes to the right.
    // A column of 337 in a window of 1200 leaves 863: 431 * 2 + 337 + 1 = 1200.
    EXPECT_EQ(s.left * 2 + s.width + (shape.width - s.width) % 2, shape.width);
    EXPECT_EQ(Misplaced(g, "menu"), "");
    for (const char* panel : {"QuitPanel", "FeedbackPanel"}) {
        // No frame runs between showing the panel and checking it, so its rectangles must be right
        // at once. Hiding it again keeps it out of the next panel's check.
        g.find(panel)->SetActive(true);
        EXPECT_EQ(Misplaced(g, panel), "");
        g.find(panel)->SetActive(false);
    }

    g.loadScene(1);
    g.frames(2);
    ASSERT_TRUE(g.shown("SplashSceneStart"));
    EXPECT_EQ(Misplaced(g, "start splash"), "");
    ASSERT_TRUE(g.until([] { return GameManager::Instance && GameManager::Instance->GetGameState(); }, 15));
    g.seconds(3);
    EXPECT_EQ(Misplaced(g, "race"), "");
    ASSERT_TRUE(g.click("PauseButton"));
    g.frames(2);
    ASSERT_TRUE(g.shown("PausePanel"));
    EXPECT_EQ(Misplaced(g, "pause panel"), "");
    ASSERT_TRUE(g.click("ResumeButton"));
    g.frames(2);
    // The offer is switched on by hand, which spares the test from running the tank dry.
    for (const char* panel : {"EmptyFuelBox", "RewardVideoPanel"})
        g.find(panel)->SetActive(true);
    EXPECT_EQ(Misplaced(g, "continue offer"), "");
    // Hidden first, or its buttons would be checked again with those of the game-over panel.
    g.find("RewardVideoPanel")->SetActive(false);
    GUIManager::Instance->ShowGameOverPanel();
    g.frames(2);
    ASSERT_TRUE(g.shown("GameOverPanel"));
    EXPECT_EQ(Misplaced(g, "game-over panel"), "");
}

// 540x960 and 1080x1920 are exactly 9:16, the taller ones are narrower than that, and the last
// three are wide windows that leave margins beside the column.
INSTANTIATE_TEST_SUITE_P(OneToThreeToTwoToOne, ScreenShapes,
                         ::testing::Values(Shape{360, 1080}, Shape{360, 1020}, Shape{540, 1260},
                                           Shape{540, 960}, Shape{1080, 2400}, Shape{1080, 1920},
                                           Shape{900, 600}, Shape{1200, 600}, Shape{1920, 1080}),
                         [](const auto& i) { return Name(i.param); });

// A window resized mid-race (here as the engine sees it: a new screen size at
// the start of a frame): the view, the interface and the mini map follow
// within a frame, back to exactly the first layout, and the race goes on.
TEST_F(ScreenShapes, AResizeMidRaceRelaysEverythingAndChangesNothingInTheRace) {
    HeadlessGame g({.scene = 0, .width = 540, .height = 960});
    ASSERT_TRUE(g.until([] { return Banner() > 0; }, 5));
    g.loadScene(1);
    ASSERT_TRUE(g.until([] { return GameManager::Instance && GameManager::Instance->GetGameState(); }, 15));
    g.seconds(5);
    engine::Camera* cam = engine::Camera::main(g.world());
    ASSERT_NE(cam, nullptr);
    // Read while the race still runs and compared exactly at the end: neither the pause nor a
    // resize may move the camera or the flag for good.
    const float size = cam->orthographicSize, camY = cam->transform().position().y;
    const engine::Vec3 finish = g.find("FinishFlag")->transform().position();
    const int loads = g.world().sceneLoads();

    ASSERT_TRUE(g.click("PauseButton"));
    g.frames(2);
    // Read only once the pause holds, since a running race could change them during the frames of
    // the loop below.
    const int score = SaveManager::score, fuel = GameManager::Instance->GetFuelTime();
    const float car = g.find("MiniCar")->transform().position().y;
    // The last shape is the one the game started with, which is what allows the comparisons after
    // the loop.
    for (Shape shape : {Shape{1200, 600}, Shape{1080, 2400}, Shape{360, 1080}, Shape{540, 960}}) {
        g.world().screen().fit(shape.width, shape.height);
        g.frames(1);
        EXPECT_EQ(Misplaced(g, "paused at " + Name(shape)), "");
        // Below the top bar and above the bottom edge, at every shape.
        const float top = cam->transform().position().y + cam->orthographicSize;
        EXPECT_LT(g.find("FinishFlag")->transform().position().y, top - 1.58f) << Name(shape);
        EXPECT_GT(g.find("StartFlag")->transform().position().y,
                  cam->transform().position().y - cam->orthographicSize);
    }
    EXPECT_EQ(cam->orthographicSize, size);
    EXPECT_EQ(cam->transform().position().y, camY);
    EXPECT_EQ(g.find("FinishFlag")->transform().position().y, finish.y);
    // The mini car gets a small tolerance for float rounding, unlike the finish flag, which must
    // return to the very same value.
    EXPECT_NEAR(g.find("MiniCar")->transform().position().y, car, 1e-4f);
    EXPECT_EQ(SaveManager::score, score);
    EXPECT_EQ(GameManager::Instance->GetFuelTime(), fuel);
    EXPECT_TRUE(g.shown("PausePanel"));
    // An unchanged count shows that the layout was redone in place and not by loading the scene
    // again.
    EXPECT_EQ(g.world().sceneLoads(), loads);

    // Taller mid-race: the road reaches the new top edge.
    g.world().screen().fit(540, 1620);
    ASSERT_TRUE(g.click("ResumeButton"));
    g.seconds(3);
    EXPECT_EQ(Misplaced(g, "racing at 540x1620"), "");
    const float top = cam->transform().position().y + cam->orthographicSize;
    float roadTop = 0;
    // A piece of road reaches from its position up by its height, so one at y 4 with height 10
    // ends at 14; the highest such end is compared with the view's top edge. Empty slots are
    // skipped.
    for (const auto& m : g.find("BackgroundManager")->GetComponent<BackgroundManager>()->maps())
        if (m)
            roadTop = std::max(roadTop, m->transform().position().y + m->GetComponent<MapElement>()->height);
    EXPECT_GE(roadTop, top) << "an empty band above the road";
}

} // namespace
