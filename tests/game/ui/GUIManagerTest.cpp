/*
 * Plays the race scene headlessly and checks what its GUI shows and when: read-outs, opening
 * splash, overlays, the end of a course or run, pausing, the continue offer and the row of other
 * games. Most tests put values into SaveManager, load the scene, run to the race's start, trigger
 * an event through GameManager or GUIManager, and step frames. Results are read from scene objects
 * by name, from SaveManager, or from trace lines with their game time. SaveManager and the
 * Instance pointers are shared by the whole process, so values a scene reads at its start have to
 * be set before it loads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/platform/OpenLink.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/HeadlessGame.h"
#include "game/core/GameManager.h"
#include "game/core/SaveManager.h"
#include "game/frontend/AdsManager.h"
#include "game/frontend/AudioManager.h"
#include "game/services/AdsSetup.h"
#include "game/ui/GUIManager.h"
#include "game/ui/VersionManager.h"
#include "tests/support/Printers.h"
#include "tests/support/ScriptedAdsSdk.h"
#include "tests/support/Seams.h"

using engine::Json;

namespace {

// 2.5 s of the 1/60 s clock, counted from the scene's load.
constexpr int kRaceStartFrame = 150;

// Trace lines of one test, read back as a timeline.
struct Timeline {
    // Holds just what was traced after construction, so a test creates its timeline right before
    // the action it measures; earlier "show" or "sound" lines would otherwise spoil firstTime and
    // the counts. The list is declared before the seams, so it is still alive when they are
    // destroyed.
    std::vector<Json> lines;
    testsupport::Seams seams;
    Timeline() {
        seams.trace([this](const Json& j) { lines.push_back(j); });
    }
    // An empty name matches every line of the event. With a name given, lines that carry no "name"
    // member are skipped rather than read.
    std::vector<Json> of(const std::string& event, const std::string& name = "") const {
        std::vector<Json> out;
        for (auto& l : lines)
            if (l["event"] == event && (name.empty() || (l.contains("name") && l["name"] == name)))
                out.push_back(l);
        return out;
    }
    // Gives -1 if the event never came. Game time is not negative, so the caller's comparison with
    // an expected moment then fails.
    double firstTime(const std::string& event, const std::string& name = "") const {
        auto v = of(event, name);
        return v.empty() ? -1 : v.front()["t"].get<double>();
    }
};

// Valid only while a race scene is loaded; like Game(), it follows the instance pointer without a
// check.
GUIManager& Gui() {
    return *GUIManager::Instance;
}
GameManager& Game() {
    return *GameManager::Instance;
}

// The object and its Text must exist, as neither lookup is checked for null.
engine::Text& TextOf(HeadlessGame& g, const char* name) {
    return *g.find(name)->GetComponent<engine::Text>();
}

// A race at the given course index, run up to its start.
struct Race {
    // Scene -1 leaves the loading to the constructor, so that course and score are already in
    // SaveManager when the race scene starts and reads them.
    HeadlessGame g{HeadlessGameOptions{.scene = -1}};
    explicit Race(int courseIndex = 0, int score = 0) {
        SaveManager::courseIndex = courseIndex;
        SaveManager::score = score;
        g.loadScene(1);
    }
    // Steps a fixed number of frames from wherever the race is, so it reaches the start only when
    // called right after the load. A later call just lets the race run 2.5 s more.
    void started() { g.frames(kRaceStartFrame); }
    double now() { return g.world().time().time; }
};

} // namespace

// --- read-outs

TEST(GUIReadOuts, FuelDigitsAndColour) {
    Race r;
    struct Case {
        int fuel;
        bool redundant;
        const char* text;
        bool red;
    };
    // The digits turn red from 10 units down: 11 is white and 10 is red. With the redundant flag,
    // as in the count-up after a win, they stay white even at 0.
    const Case cases[] = {{0, false, "000", true},   {7, false, "007", true},    {10, false, "010", true},
                          {11, false, "011", false}, {100, false, "100", false}, {0, true, "000", false},
                          {7, true, "007", false},   {10, true, "010", false}};
    for (const Case& c : cases) {
        Gui().UpdateFuelTime(c.fuel, c.redundant);
        const engine::Text& t = TextOf(r.g, "FuelTime");
        EXPECT_EQ(t.text, c.text) << c.fuel;
        engine::Color want = c.red ? engine::Color{1, 0, 0, 1} : engine::Color::white();
        EXPECT_TRUE(t.color.r == want.r && t.color.g == want.g && t.color.b == want.b && t.color.a == want.a)
            << c.fuel << (c.redundant ? " redundant" : "");
    }
}

TEST(GUIReadOuts, SpeedIsTruncatedAndScoreHasSixDigitsAtLeast) {
    Race r;
    // The display shows 400 at 16.5, about 24.24 per unit of speed. 0.04 therefore comes to 0.97
    // and must read "000"; rounding would give "001".
    for (auto [v, text] : {std::pair{16.5f, "400"}, {8.25f, "200"}, {0.04f, "000"}, {0.0f, "000"}}) {
        Gui().UpdateSpeed(v);
        EXPECT_EQ(r.g.label("Speed"), text) << v;
    }
    // Six digits are a minimum, not a width: 1234567 keeps all seven.
    for (auto [v, text] : {std::pair{0, "000000"}, {4250, "004250"}, {1234567, "1234567"}}) {
        Gui().UpdateScore(v);
        EXPECT_EQ(r.g.label("Score"), text) << v;
    }
}

TEST(GUIReadOuts, LowFuelWarningStartsOnceAndStopsOutsideOneToTen) {
    Race r;
    ASSERT_TRUE(AudioManager::Instance && AudioManager::Instance->lowPetrolSource);
    engine::AudioSource& warning = *AudioManager::Instance->lowPetrolSource;
    Gui().UpdateFuelTime(11, false);
    EXPECT_FALSE(warning.isPlaying());
    int starts = 0;
    bool was = false;
    // Counts changes from silent to playing, one frame per unit. A warning started afresh at each
    // unit would show as more than one start only if it fell silent in between; the check after
    // the loop wants it still sounding at 1.
    for (int fuel = 10; fuel >= 1; --fuel) {
        Gui().UpdateFuelTime(fuel, false);
        r.g.frames(1);
        EXPECT_TRUE(fuel != 10 || warning.isPlaying()) << "from 10 units on";
        if (warning.isPlaying() && !was) ++starts;
        was = warning.isPlaying();
    }
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(was);
    Gui().UpdateFuelTime(0, false);
    EXPECT_FALSE(warning.isPlaying());
    Gui().UpdateFuelTime(5, false);
    // The same 5 units sound the warning without the flag and silence it with the flag.
    Gui().UpdateFuelTime(5, true);
    EXPECT_FALSE(warning.isPlaying()) << "the count-up keeps it silent";
}

// --- scene start

// Tilt steering leaves the screen untouched for long stretches: the race keeps
// it awake then, and leaves the setting alone under touch steering.
TEST(GUISceneStart, TiltSteeringKeepsTheScreenAwake) {
    for (ControlType control : {ControlType::TOUCH, ControlType::TILT}) {
        HeadlessGame g{HeadlessGameOptions{.scene = -1}};
        SaveManager::controlType = control;
        // Read before the load, so touch steering is compared with whatever the screen had, while
        // tilt must set -1, which stands for "never sleep".
        const int before = g.world().screen().sleepTimeout;
        g.loadScene(1);
        EXPECT_EQ(g.world().screen().sleepTimeout, control == ControlType::TILT ? -1 : before);
    }
}

TEST(GUISceneStart, SplashAndStartMarkerByCourse) {
    for (int course : {0, 3}) {
        SCOPED_TRACE(course);
        HeadlessGame g{HeadlessGameOptions{.scene = -1}};
        SaveManager::courseIndex = course;
        SaveManager::highScore = 4250;
        SaveManager::score = 1200;
        g.loadScene(1);
        EXPECT_EQ(g.label("CourseIndexText"), "COURSE  " + std::to_string(course + 1));
        EXPECT_EQ(g.label("HiScoreText"), "HI 004250");
        EXPECT_EQ(g.label("Score"), "001200") << "the run's score is shown at once";
        EXPECT_TRUE(g.shown("SplashSceneStart"));
        EXPECT_EQ(g.find("StartMarker") != nullptr, course == 0);
        // The two waits bracket the splash's end: still there at 1.98 s, gone by 2.08 s.
        g.seconds(1.98);
        EXPECT_TRUE(g.shown("SplashSceneStart"));
        g.seconds(0.1);
        EXPECT_FALSE(g.shown("SplashSceneStart"));
    }
}

TEST(GUISceneStart, TallScreenGrowsTheViewUpwardsAndFollowsTheWidth) {
    struct Case {
        int w, h;
        float size;
        float match;
    };
    // Size is half the visible height. At 1080x1920 a size of 8 shows a half width of 4.5; keeping
    // that width at 1080x2520 needs 4.5 * 2520 / 1080 = 10.5. The wide screen keeps 8. Match 1
    // scales the canvas by height, 0 by width.
    for (const Case& c : {Case{1080, 1920, 8, 1}, Case{1080, 2520, 10.5f, 0}, Case{1280, 720, 8, 1}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        HeadlessGame g{HeadlessGameOptions{.width = c.w, .height = c.h}};
        engine::Camera* cam = engine::Camera::main();
        ASSERT_TRUE(cam);
        EXPECT_NEAR(cam->orthographicSize, c.size, 1e-4);
        EXPECT_NEAR(cam->transform().position().y, c.size, 1e-4) << "bottom edge at world height 0";
        EXPECT_EQ(g.find("RaceCanvas")->GetComponent<engine::CanvasScaler>()->matchWidthOrHeight, c.match);
    }
}

// --- overlays

TEST(GUIOverlays, CheckPointOnCoursesZeroToTwoGoalOnThree) {
    for (int course : {0, 1, 2, 3}) {
        SCOPED_TRACE(course);
        Race r(course);
        Gui().ShowCheckPoint();
        const bool goal = course == 3;
        const char* box = goal ? "GoalBox" : "CheckPointBox";
        EXPECT_TRUE(r.g.shown(box));
        EXPECT_FALSE(r.g.shown(goal ? "CheckPointBox" : "GoalBox"));
        if (!goal) {
            // Only the check point box has a place per course; x and y are compared and depth is
            // left out.
            engine::Vec3 at = r.g.find(box)->transform().position();
            engine::Vec3 want = Gui().checkPointPositionArray.at(static_cast<size_t>(course));
            EXPECT_EQ(at.x, want.x);
            EXPECT_EQ(at.y, want.y);
        }
        const double duration = goal ? 9.0 : 3.5;
        // Looks 0.05 s before and 0.05 s after the expected end: 3.5 s for a check point, 9 s for
        // the goal.
        r.g.seconds(duration - 0.05);
        EXPECT_TRUE(r.g.shown(box));
        r.g.seconds(0.1);
        EXPECT_FALSE(r.g.shown(box));
    }
}

TEST(GUIOverlays, SecondPointsBonusMovesTheOverlayAndTheFirstHidesIt) {
    Race r;
    Gui().ShowPointsBonus({1, 5, 0});
    EXPECT_TRUE(r.g.shown("PointsBonus"));
    r.g.seconds(0.5);
    // The second bonus comes 0.5 s into the first. The overlay is still there at 0.95 s and gone
    // at 1.05 s, so moving it does not prolong it.
    Gui().ShowPointsBonus({-1, 7, 0});
    EXPECT_EQ(r.g.find("PointsBonus")->transform().position().y, 7);
    r.g.seconds(0.45);
    EXPECT_TRUE(r.g.shown("PointsBonus"));
    r.g.seconds(0.1);
    EXPECT_FALSE(r.g.shown("PointsBonus")) << "hidden 1 s after the first bonus";
}

// --- end of a course

TEST(GUICourseFinish, CountUpStepsPointsAndTiming) {
    // 0 covers a tank that is already empty, where no points may be added; 31 covers a long
    // count-up.
    for (int left : {0, 31}) {
        SCOPED_TRACE(left);
        Race r;
        r.started();
        // UpdateFuelTime takes a change, not a level, so the current level is subtracted to land
        // exactly on the wanted one.
        Game().UpdateFuelTime(left - Game().GetFuelTime());
        Timeline tl;
        const double won = r.now();
        Game().GameWin();
        // 2.5 s from the win to the check point box, then 3.156 s until the count-up begins.
        const double countUp = won + 2.5 + 3.156;
        ASSERT_TRUE(r.g.until([] { return SaveManager::courseIndex == 1; }, 12));
        std::vector<Json> steps;
        // Keeps just the count-up's lines; points of other sizes are not its steps.
        for (auto& s : tl.of("score"))
            if (s["change"] == 30) steps.push_back(s);
        ASSERT_EQ(steps.size(), static_cast<size_t>(left)) << "30 points a unit";
        // With no units there is no step, and the empty tank is seen at the count-up's very start.
        // Placing the "last step" 0.05 s before that lets both cases share the checks below.
        double lastStep = countUp - 0.05;
        if (left) {
            EXPECT_NEAR(steps.front()["t"].get<double>(), countUp, 0.02);
            // 31 units have 30 gaps between them, so first and last step lie 1.5 s apart.
            EXPECT_NEAR(steps.back()["t"].get<double>() - steps.front()["t"].get<double>(), 0.05 * (left - 1),
                        1e-3);
            lastStep = steps.back()["t"].get<double>();
        }
        // The empty tank is seen one step later, then 1 s to the closing wipe.
        EXPECT_NEAR(tl.firstTime("show", "SplashSceneEnd") - lastStep, 0.05 + 1.0, 0.02);
        // The count-up's loop sounds from its first step to the empty tank.
        auto heardAt = [&](const char* op) {
            for (auto& s : tl.of("sound"))
                if (s["op"] == op && s["played"] == true) return s["t"].get<double>();
            return -1.0;
        };
        EXPECT_NEAR(heardAt("PlayBonusTimeRedundant"), countUp, 0.02);
        EXPECT_NEAR(heardAt("StopBonusTimeRedundant"), lastStep + 0.05, 0.02);
    }
}

TEST(GUICourseFinish, CountUpLeavesTheDigitsWhite) {
    Race r;
    r.started();
    // A full tank of 100 less 95 leaves 5 units. Three steps bring it to 2, a level at which the
    // ordinary read-out would be red.
    Game().UpdateFuelTime(-95);
    Gui().BonusFuelTimeRedundant();
    r.g.seconds(0.1); // steps at 0, 0.05 and 0.1 s
    EXPECT_EQ(r.g.label("FuelTime"), "002");
    EXPECT_EQ(TextOf(r.g, "FuelTime").color.g, 1.0f);
}

TEST(GUICourseFinish, WinTimelineToTheNextCourse) {
    for (int course : {0, 3}) {
        SCOPED_TRACE(course);
        Race r(course, 0);
        // Set to something other than 0, so that the reset checked at the end can be seen.
        SaveManager::enemySpeed = 12;
        r.started();
        Game().UpdateFuelTime(2 - Game().GetFuelTime());
        Timeline tl;
        const double won = r.now();
        Game().GameWin();
        // Loads are counted because the next course is the same scene again, so the scene index
        // would not change.
        const int loadsBefore = r.g.world().sceneLoads();
        ASSERT_TRUE(r.g.until([&] { return r.g.world().sceneLoads() > loadsBefore; }, 20));
        const char* box = course == 3 ? "GoalBox" : "CheckPointBox";
        EXPECT_NEAR(tl.firstTime("show", box) - won, 2.5, 1e-3);
        auto played = [&](const char* op) {
            int n = 0;
            for (auto& s : tl.of("sound"))
                n += s["op"] == op && s["played"] == true;
            return n;
        };
        EXPECT_EQ(played(course == 3 ? "PlayGoal" : "PlayCheckPoint"), 1);
        EXPECT_EQ(played(course == 3 ? "PlayCheckPoint" : "PlayGoal"), 0);
        const double countUp = course == 3 ? 7.0 : 3.156;
        // Two units, then the empty check, 1 s, the 0.7 s wipe and 0.085 s.
        const double wipe = 2.5 + countUp + 0.1 + 1.0;
        EXPECT_NEAR(tl.firstTime("show", "SplashSceneEnd") - won, wipe, 0.02);
        EXPECT_NEAR(r.now() - won, wipe + 0.7 + 0.085, 0.04);
        EXPECT_EQ(SaveManager::courseIndex, course == 3 ? 0 : 1);
        EXPECT_EQ(SaveManager::enemySpeed, 0);
        const int score = SaveManager::score;
        r.g.frames(1);
        EXPECT_EQ(std::stoi(r.g.label("Score")), score) << "the run's score carries into the next course";
        EXPECT_TRUE(std::filesystem::exists(SaveManager::Path()));
    }
}

TEST(GUICourseFinish, ClosingWipeEndsCoveringTheWholeCanvas) {
    Race r;
    r.started();
    Game().UpdateFuelTime(-100);
    Gui().BonusFuelTimeRedundant();
    // Lands in a narrow gap: the wipe has ended at about 1.7 s, and the next scene replaces this
    // canvas some 0.085 s later. A longer wait would find no wipe to measure.
    r.g.seconds(1.05 + 0.7 + 0.03);
    ASSERT_TRUE(r.g.shown("SplashSceneEnd"));
    const auto* wipe = r.g.find("SplashSceneEnd")->GetComponent<engine::RectTransform>();
    const auto* root = r.g.find("RaceCanvas")->GetComponent<engine::RectTransform>();
    EXPECT_EQ(wipe->screenRect().width, root->screenRect().width);
    EXPECT_EQ(wipe->screenRect().height, root->screenRect().height);
}

TEST(GUICourseFinish, NextCourseTogglesTheLevelAfterTheFourthCourse) {
    struct Case {
        int course, level, nextCourse, nextLevel;
    };
    // The course goes up by one until index 3, which wraps to 0 and flips the level, from 0 to 1
    // and from 1 back to 0.
    for (const Case& c : {Case{0, 0, 1, 0}, Case{2, 0, 3, 0}, Case{3, 0, 0, 1}, Case{3, 1, 0, 0}}) {
        Race r(c.course, 777);
        SaveManager::level = c.level;
        SaveManager::enemySpeed = 12;
        SaveManager::relivePlayer = true;
        Gui().LoadNextCourse();
        EXPECT_EQ(SaveManager::courseIndex, c.nextCourse);
        EXPECT_EQ(SaveManager::level, c.nextLevel);
        EXPECT_EQ(SaveManager::enemySpeed, 0);
        EXPECT_EQ(SaveManager::score, 777);
        EXPECT_TRUE(SaveManager::relivePlayer) << "a continue used stays used for the run";
        // The saved values are checked before this frame; the scene index and the splash's course
        // number are read after it, from the reloaded race.
        r.g.frames(1);
        EXPECT_EQ(r.g.world().sceneIndex(), 1);
        EXPECT_EQ(r.g.label("CourseIndexText"), "COURSE  " + std::to_string(c.nextCourse + 1));
    }
}

// --- end of a run, without an ads component

TEST(GUIOutOfFuel, WithoutAdsTheGameOverPanelFollowsTheBox) {
    Race r(1, 5000);
    SaveManager::highScore = 9000;
    r.started();
    Timeline tl;
    const double stopped = r.now();
    Game().GameOver();
    r.g.seconds(4.5);
    // The box comes 1.2 s after the stop and the panel 3 s after the box.
    EXPECT_NEAR(tl.firstTime("show", "EmptyFuelBox") - stopped, 1.2, 1e-3);
    EXPECT_NEAR(tl.firstTime("show", "GameOverPanel") - stopped, 4.2, 1e-3);
    EXPECT_TRUE(tl.of("show", "RewardVideoPanel").empty()) << "no video, no offer";
    EXPECT_TRUE(r.g.shown("EmptyFuelBox"));
    // Compared with SaveManager rather than with 5000, since driving up to the stop may have added
    // points.
    EXPECT_EQ(r.g.label("GameOverScore"), std::to_string(SaveManager::score));
    EXPECT_EQ(r.g.label("GameOverHighScore"), std::to_string(SaveManager::highScore));
    EXPECT_GE(SaveManager::highScore, 9000);
}

TEST(GUIRunEnd, HomeAndReplayEndTheRunWithTheClockRunning) {
    // Both buttons end the run in the same way and differ only in the scene they load: 0 is the
    // menu, 1 a new race.
    for (auto [button, scene] : {std::pair{"PauseHomeButton", 0}, {"PauseReplayButton", 1}}) {
        SCOPED_TRACE(button);
        Race r(2, 4000);
        SaveManager::highScore = 4000;
        SaveManager::level = 1;
        SaveManager::enemySpeed = 12;
        SaveManager::relivePlayer = true;
        r.started();
        ASSERT_TRUE(r.g.click("PauseButton"));
        // Pausing has set the time scale to 0. Leaving by either button must put it back to 1, or
        // the next scene would begin frozen.
        ASSERT_EQ(r.g.world().time().timeScale, 0);
        const int highScore = SaveManager::highScore;
        ASSERT_TRUE(r.g.click(button));
        EXPECT_EQ(r.g.world().time().timeScale, 1);
        EXPECT_EQ(SaveManager::courseIndex, 0);
        EXPECT_EQ(SaveManager::score, 0);
        EXPECT_EQ(SaveManager::enemySpeed, 0);
        EXPECT_FALSE(SaveManager::relivePlayer);
        // The level and the best score outlast a run; course, score, enemy speed and the used
        // continue do not.
        EXPECT_EQ(SaveManager::level, 1);
        EXPECT_EQ(SaveManager::highScore, highScore);
        EXPECT_TRUE(std::filesystem::exists(SaveManager::Path()));
        r.g.frames(1);
        EXPECT_EQ(r.g.world().sceneIndex(), scene);
    }
}

// Share and rate say the same from the game-over panel as from the menu: the
// invitation with the store link, and the store page.
TEST(GUIRunEnd, ShareAndRateOnThePanelSayWhatTheMenuSays) {
    testsupport::Seams seams;
    seams.storeLink("https://kestrun.example.com/store?id=9");
    std::vector<std::string> shared, opened;
    // These take the place of the clipboard and the browser, so the test sees the text and address
    // and nothing leaves the process.
    seams.clipboard([&](const std::string& text, std::string*) {
        shared.push_back(text);
        return true;
    });
    seams.links([&](const std::string& url, std::string*) {
        opened.push_back(url);
        return true;
    });
    HeadlessGame g({.scene = 0});
    g.frames(2);
    ASSERT_TRUE(g.click("ShareButton"));
    ASSERT_TRUE(g.click("RateButton"));
    ASSERT_EQ(shared.size(), 1u);
    ASSERT_EQ(opened.size(), 1u);
    g.loadScene(1);
    g.frames(kRaceStartFrame);
    Game().GameOver();
    ASSERT_TRUE(g.until([&] { return g.shown("GameOverPanel"); }, 6));
    ASSERT_TRUE(g.click("GameOverShareButton"));
    ASSERT_TRUE(g.click("GameOverRateButton"));
    // Two equal entries: the menu's from the clicks above and the panel's from the clicks just
    // made.
    EXPECT_EQ(shared, std::vector<std::string>(2, shared.front()));
    EXPECT_NE(shared.front().find("https://kestrun.example.com/store?id=9"), std::string::npos);
    EXPECT_EQ(opened, std::vector<std::string>(2, "https://kestrun.example.com/store?id=9"));
}

// --- pause and the back key

TEST(GUIPause, PauseFreezesGameTimeAndResumeRestoresIt) {
    Race r;
    r.started();
    // Changed after the race began, so the audio button's picture has to be taken from the setting
    // when the panel opens.
    SaveManager::audioEnabled = 0;
    ASSERT_TRUE(r.g.click("PauseButton"));
    EXPECT_TRUE(r.g.shown("PausePanel"));
    EXPECT_EQ(r.g.find("AudioButton")->GetComponent<engine::Image>()->sprite, Gui().audioDisable);
    const double t = r.now();
    // Frames still run while paused, but a full second of them must not move the game time.
    r.g.frames(60);
    EXPECT_EQ(r.now(), t);
    ASSERT_TRUE(r.g.click("ResumeButton"));
    EXPECT_FALSE(r.g.shown("PausePanel"));
    EXPECT_EQ(r.g.world().time().timeScale, 1);
    r.g.frames(1);
    EXPECT_GT(r.now(), t);
}

TEST(GUIPause, BackKeyPausesOnlyWhileTheRaceRuns) {
    Race r;
    Timeline tl;
    r.g.frames(10);
    r.g.pressBack();
    r.g.frames(1);
    EXPECT_FALSE(r.g.shown("PausePanel")) << "not before the race starts";
    r.g.frames(kRaceStartFrame);
    r.g.pressBack();
    r.g.frames(1);
    EXPECT_TRUE(r.g.shown("PausePanel"));
    // A second press does not resume the race: the panel stays, time stays stopped, and the trace
    // holds a second "show" line.
    r.g.pressBack();
    r.g.frames(1);
    EXPECT_TRUE(r.g.shown("PausePanel"));
    EXPECT_EQ(r.g.world().time().timeScale, 0);
    EXPECT_EQ(tl.of("show", "PausePanel").size(), 2u) << "the pause steps run again";
    r.g.click("ResumeButton");
    Game().GameOver();
    r.g.seconds(5);
    ASSERT_TRUE(r.g.shown("GameOverPanel"));
    r.g.pressBack();
    r.g.frames(1);
    EXPECT_FALSE(r.g.shown("PausePanel")) << "not once the race is over";
    EXPECT_EQ(r.g.world().time().timeScale, 1);
}

// A race that begins while nobody can see the window begins on the pause
// panel, and only then; the window's events reach the game as the window
// loop hands them on.
TEST(GUIPause, ARaceBegunOutOfSightBeginsPaused) {
    using E = engine::Engine::WindowEvent;
    struct Case {
        const char* name;
        std::vector<E> events;
        bool paused;
    };
    // Being minimised and lacking focus are separate conditions. In the last case the window is
    // restored, but its focus never came back, so the race still begins paused.
    const Case cases[] = {
        {"seen throughout", {}, false},
        {"minimised", {E::Minimized}, true},
        {"focus lost", {E::FocusLost}, true},
        {"minimised and restored", {E::Minimized, E::Restored}, false},
        {"focus lost and regained", {E::FocusLost, E::FocusGained}, false},
        {"restored but still without focus", {E::FocusLost, E::Minimized, E::Restored}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Race r;
        r.g.frames(60); // the intro
        for (E e : c.events)
            r.g.windowEvent(e);
        // During the intro the events open nothing yet; whether to pause is settled when the race
        // starts.
        EXPECT_FALSE(r.g.shown("PausePanel"));
        r.started();
        ASSERT_TRUE(Game().GetGameState());
        EXPECT_EQ(r.g.shown("PausePanel"), c.paused);
        EXPECT_EQ(r.g.world().time().timeScale, c.paused ? 0 : 1);
    }
}

TEST(GUIPause, ApplicationPauseSavesTheProgressFile) {
    Race r;
    r.started();
    SaveManager::highScore = 4321;
    SaveManager::level = 1;
    ASSERT_FALSE(std::filesystem::exists(SaveManager::Path()));
    r.g.world().ApplicationPause(true);
    ASSERT_TRUE(std::filesystem::exists(SaveManager::Path()));
    // A window that loses focus stops the race behind the pause panel.
    EXPECT_TRUE(r.g.shown("PausePanel"));
    EXPECT_EQ(r.g.world().time().timeScale, 0);
    // Wiped in memory first, so the values checked below can only have come from the file.
    SaveManager::highScore = 0;
    SaveManager::level = 0;
    ASSERT_TRUE(SaveManager::LoadFile().ok());
    EXPECT_EQ(SaveManager::highScore, 4321);
    EXPECT_EQ(SaveManager::level, 1);
}

// --- the continue offer, with a scripted ads network

namespace {
// A race whose ads answer as the test decides. The race scene loads first; the ads component joins
// during the intro, after the SDK seam is set, because that is where it gets its network. The 90
// given to the SDK is the banner height used by the footer test.
struct AdsRace : Race {
    std::shared_ptr<ads::ScriptedAdsSdk> sdk = std::make_shared<ads::ScriptedAdsSdk>(90.0f);
    testsupport::Seams seams;
    AdsRace(int score, bool videoLoaded, bool continued) : Race(0, score) {
        seams.ads([this] { return sdk; });
        SaveManager::relivePlayer = continued;
        g.world().CreateObject("Ads").AddComponent<AdsManager>();
        g.world().AwakePending();
        // One frame lets the component make its requests before the script answers them. The
        // video's answer decides whether a continue can be offered.
        g.frames(1);
        sdk->banner()->Succeed();
        sdk->interstitial()->Fail();
        videoLoaded ? sdk->video().Succeed() : sdk->video().Fail();
        started();
    }
};
} // namespace

TEST(GUIContinue, OfferedAboveTwoThousandWithAVideoOncePerRun) {
    struct Case {
        int score;
        bool video, continued, offered;
    };
    // The limit is strict: 2000 gets no offer and 2001 does. A continue already used, or a video
    // that failed to load, rules it out at a high enough score too.
    for (const Case& c : {Case{2000, true, false, false}, Case{2001, true, false, true},
                          Case{2001, true, true, false}, Case{5000, false, false, false}}) {
        SCOPED_TRACE(c.score);
        AdsRace r(c.score, c.video, c.continued);
        Timeline tl;
        const double stopped = r.now();
        // Set again after the drive to the start, so that points gained on the way cannot push
        // 2000 over the limit.
        SaveManager::score = c.score;
        Game().GameOver();
        r.g.seconds(4.25);
        if (c.offered) {
            EXPECT_NEAR(tl.firstTime("show", "RewardVideoPanel") - stopped, 4.2, 1e-3);
            EXPECT_FALSE(r.g.shown("GameOverPanel"));
        } else {
            EXPECT_TRUE(tl.of("show", "RewardVideoPanel").empty());
            EXPECT_NEAR(tl.firstTime("show", "GameOverPanel") - stopped, 4.2, 1e-3);
        }
    }
}

TEST(GUIContinue, CountdownFromFiveThenTheGameOverPanelOverTheBox) {
    AdsRace r(3000, true, false);
    Game().GameOver();
    r.g.seconds(4.2);
    ASSERT_TRUE(r.g.shown("RewardVideoPanel"));
    // Each number is read as it appears and half a second later, so it has to stand for its whole
    // second.
    for (const char* shown : {"5", "4", "3", "2", "1"}) {
        EXPECT_EQ(r.g.label("RewardVideoCountDown"), shown);
        r.g.seconds(0.5);
        EXPECT_EQ(r.g.label("RewardVideoCountDown"), shown);
        r.g.seconds(0.5);
    }
    EXPECT_EQ(r.g.label("RewardVideoCountDown"), "0");
    // After the "0" the offer lingers: it is still there after 0.15 s and has given way by 0.25 s.
    r.g.seconds(0.15);
    EXPECT_FALSE(r.g.shown("GameOverPanel"));
    r.g.seconds(0.1);
    EXPECT_TRUE(r.g.shown("GameOverPanel"));
    EXPECT_FALSE(r.g.shown("RewardVideoPanel"));
    EXPECT_TRUE(r.g.shown("EmptyFuelBox"));
}

TEST(GUIContinue, CancelShowsOneGameOverPanel) {
    AdsRace r(3000, true, false);
    Timeline tl;
    Game().GameOver();
    r.g.seconds(5);
    ASSERT_TRUE(r.g.click("NoThanksButton"));
    // Longer than the countdown had left, so a countdown surviving the cancel would show the panel
    // a second time.
    r.g.seconds(6);
    EXPECT_EQ(tl.of("show", "GameOverPanel").size(), 1u);
}

TEST(GUIContinue, WatchingToTheRewardContinuesTheRun) {
    AdsRace r(3000, true, false);
    Game().GameOver();
    r.g.seconds(4.5);
    ASSERT_TRUE(r.g.click("WatchVideoButton"));
    EXPECT_FALSE(r.g.shown("RewardVideoPanel"));
    EXPECT_FALSE(r.g.shown("EmptyFuelBox"));
    EXPECT_EQ(r.sdk->count("video.show"), 1u);
    // The order of a video watched to its end: the reward is earned before the close. The two
    // frames after it let the frame step act on these events.
    r.sdk->video().Open();
    r.sdk->video().Earn();
    r.sdk->video().Close();
    r.g.frames(2);
    EXPECT_TRUE(SaveManager::relivePlayer);
    EXPECT_TRUE(Game().GetGameState());
    EXPECT_EQ(Game().GetFuelTime(), 30) << "31 again, less the fuel timer's first tick";
    // Outlasts what remained of the five-second countdown, which would have ended the continued
    // run.
    r.g.seconds(6);
    EXPECT_FALSE(r.g.shown("GameOverPanel")) << "the offer's countdown does not outlive it";
}

// The house network as a windowed game has it: the Enter that watches the
// video is the player's choice, not a skip of the video it opens.
TEST(GUIContinue, EnterOnWatchVideoPlaysTheHouseVideoToTheContinue) {
    using Key = engine::DesktopInput::Key;
    testsupport::Seams seams;
    // Has to come before the ads component is created, as that is when the component takes its
    // network.
    ASSERT_TRUE(ConfigureAds("house"));
    Race r(0, 3000);
    r.g.world().CreateObject("Ads").AddComponent<AdsManager>();
    r.g.world().AwakePending();
    r.started();
    Game().GameOver();
    r.g.seconds(4.5);
    ASSERT_TRUE(r.g.shown("RewardVideoPanel"));
    r.g.pressKey(Key::Enter); // shows the focus on WATCH VIDEO
    r.g.frames(1);
    r.g.pressKey(Key::Enter);
    r.g.frames(2);
    EXPECT_TRUE(r.g.world().requireModule<engine::Input>().captured()) << "the video shows";
    // Long enough for the house video to run out by itself, without a key or a click.
    r.g.seconds(5.5);
    EXPECT_TRUE(SaveManager::relivePlayer) << "watched to its end";
    EXPECT_TRUE(Game().GetGameState());
}

TEST(GUIFooter, BannerHeightInCanvasUnitsPlusAMargin) {
    AdsRace r(0, false, false);
    // The race began 2.5 s after the load, so the footer has looked already.
    const auto* footer = r.g.find("Footer")->GetComponent<engine::RectTransform>();
    // The canvas-to-screen ratio is 1 here, so the banner's 90 pixels stay 90 units; with the
    // margin of 10 the footer is 100 high.
    EXPECT_NEAR(footer->sizeDelta.y, 90.0f * 1920 / 1920 + 10, 1e-3);
    EXPECT_EQ(footer->sizeDelta.x, 0);
}

TEST(GUIFooter, NoAdsComponentKeepsTheSceneSize) {
    Race r;
    r.started();
    EXPECT_EQ(r.g.find("Footer")->GetComponent<engine::RectTransform>()->sizeDelta.y, 0);
}

// --- more games

namespace {
// Binary mode keeps the image bytes unchanged. A file that cannot be opened gives an empty string
// and no error.
std::string FileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A game with a feed whose own fetch cannot succeed, so a test fills the feed's lists by hand and
// then opens the game-over panel. Links are recorded instead of opened, and buttons() returns the
// row's present children in order.
struct MoreGames {
    HeadlessGame g{HeadlessGameOptions{.drawing = true}};
    std::vector<std::string> opened;
    VersionManager* feed = nullptr;
    testsupport::Seams seams;
    MoreGames() {
        seams.links([this](const std::string& url, std::string*) {
            opened.push_back(url);
            return true;
        });
        seams.feed("http://127.0.0.1:1/none"); // answered by an error, logged
        seams.log([](std::string_view) {});
        feed = &g.world().CreateObject("Feed").AddComponent<VersionManager>();
        g.world().AwakePending();
    }
    std::vector<engine::GameObject*> buttons() {
        std::vector<engine::GameObject*> out;
        for (engine::Transform* t : g.find("MoreGamesContent")->transform().children())
            out.push_back(&t->gameObject());
        return out;
    }
};
} // namespace

TEST(GUIMoreGames, OneButtonPerLinkInFeedOrderWithIconOrPlaceholder) {
    MoreGames m;
    const std::string png = FileBytes(GameDataFolder() / "sprites" / "ui_btn_home.png");
    const std::string tall = FileBytes(GameDataFolder() / "sprites" / "road_straight.png"); // 360x640
    m.feed->linkGameArray = {"https://games.example/one", "https://games.example/two",
                             "https://games.example/three", "https://games.example/four",
                             "https://games.example/five"};
    // As the feed stores them: decoded within its limits, or refused and empty.
    auto icon = [](const std::string& bytes) {
        // Decodes within the same limits VersionManager declares for its icons; a refused image
        // becomes an empty GameIcon that still takes its place in the list, keeping icons and
        // links in step.
        engine::DecodedImage d =
            engine::DecodeImage(bytes, {VersionManager::kMaxIconSide, VersionManager::kMaxIconSeconds});
        if (!d.image) return GameIcon{};
        return GameIcon{bytes, "", std::make_shared<const engine::Bitmap>(std::move(*d.image))};
    };
    // Five links but four icons: two alike, one with an image's opening bytes and nothing valid
    // behind them, one too large, and none for the last link.
    m.feed->texture2DArray = {icon(png), icon(png), icon("\x89PNG\r\n\x1a\nbroken"), icon(tall)};
    Gui().ShowGameOverPanel();
    ASSERT_TRUE(m.g.shown("MoreGamesGroup"));
    auto b = m.buttons();
    ASSERT_EQ(b.size(), 5u);
    auto sprite = [&](size_t i) { return b[i]->GetComponent<engine::Image>()->sprite; };
    EXPECT_NE(sprite(0), "ui_game_placeholder");
    EXPECT_EQ(sprite(1), sprite(0)) << "the same image makes the same sprite";
    EXPECT_EQ(sprite(2), "ui_game_placeholder") << "does not decode";
    EXPECT_EQ(sprite(3), "ui_game_placeholder") << "larger than an icon may be";
    EXPECT_EQ(sprite(4), "ui_game_placeholder") << "no icon yet";
    // Laid out left to right, not stacked.
    EXPECT_LT(b[0]->GetComponent<engine::RectTransform>()->screenRect().x,
              b[1]->GetComponent<engine::RectTransform>()->screenRect().x);
}

TEST(GUIMoreGames, OnlyWebLinksGetAButtonAndATapOpensIt) {
    MoreGames m;
    // The web link is the second of three, so the first button must open its own link and not the
    // one at its position in the row.
    m.feed->linkGameArray = {"market://details?id=x", "https://games.example/two", "javascript:alert(1)"};
    Gui().ShowGameOverPanel();
    auto b = m.buttons();
    ASSERT_EQ(b.size(), 1u);
    b[0]->GetComponent<engine::Button>()->Invoke();
    EXPECT_EQ(m.opened, std::vector<std::string>{"https://games.example/two"});
}

TEST(GUIMoreGames, AtMostTwelveGamesInRowsThatFitTheGroup) {
    struct Case {
        size_t links;
        size_t shown;
        size_t rows;
    };
    // Up to four games are expected in one row, eight and twelve in two, and thirty are cut to
    // twelve.
    for (const Case c : {Case{1, 1, 1}, Case{4, 4, 1}, Case{8, 8, 2}, Case{12, 12, 2}, Case{30, 12, 2}}) {
        SCOPED_TRACE(std::to_string(c.links) + " links");
        MoreGames m;
        for (size_t k = 0; k < c.links; ++k)
            m.feed->linkGameArray.push_back("https://games.example/" + std::to_string(k));
        Gui().ShowGameOverPanel();
        auto b = m.buttons();
        ASSERT_EQ(b.size(), c.shown);
        const engine::Rect box =
            m.g.find("MoreGamesContent")->GetComponent<engine::RectTransform>()->screenRect();
        std::vector<engine::Rect> cells;
        // Tops are rounded to whole units, so tiny layout differences within a row do not count as
        // another row.
        std::set<float> rows;
        for (auto* o : b) {
            const engine::Rect r = o->GetComponent<engine::RectTransform>()->screenRect();
            EXPECT_GE(r.width, box.height / 3) << "readable";
            EXPECT_FLOAT_EQ(r.width, r.height);
            EXPECT_GE(r.x, box.x - 0.5f);
            EXPECT_LE(r.xMax(), box.xMax() + 0.5f);
            EXPECT_GE(r.y, box.y - 0.5f);
            EXPECT_LE(r.y + r.height, box.y + box.height + 0.5f);
            // Two cells overlap only if they do so both across and down. The strict comparisons
            // allow edges that just touch.
            for (const engine::Rect& other : cells)
                EXPECT_FALSE(r.x < other.xMax() && other.x < r.xMax() && r.y < other.y + other.height &&
                             other.y < r.y + r.height)
                    << "cells overlap";
            cells.push_back(r);
            rows.insert(std::round(r.y));
        }
        EXPECT_EQ(rows.size(), c.rows);
    }
}

TEST(GUIMoreGames, NoLinksNoGroup) {
    MoreGames m;
    Gui().ShowGameOverPanel();
    EXPECT_TRUE(m.g.shown("GameOverPanel"));
    EXPECT_FALSE(m.g.shown("MoreGamesGroup"));
    EXPECT_TRUE(m.buttons().empty());
}

// Without the row the panel closes up under the high score; with it the
// buttons stay below the row. The panel's top stays put either way.
TEST(GUIMoreGames, TheGameOverPanelClosesUpWhenThereIsNoRow) {
    auto rect = [](MoreGames& m, const char* name) {
        return m.g.find(name)->GetComponent<engine::RectTransform>()->screenRect();
    };
    // Kept outside the block because the first game is gone before the second is built; Gui()
    // reaches a single shared instance, so the two cannot be compared side by side.
    engine::Rect panelWith, row;
    {
        MoreGames with;
        with.feed->linkGameArray = {"https://games.example/one"};
        Gui().ShowGameOverPanel();
        ASSERT_TRUE(with.g.shown("MoreGamesGroup"));
        panelWith = rect(with, "GameOverPanel");
        row = rect(with, "MoreGamesGroup");
        // Screen y grows upwards: the button's top edge lies at or under the row's bottom edge.
        EXPECT_LE(rect(with, "GameOverReplayButton").yMax(), row.y);
    }
    MoreGames without;
    Gui().ShowGameOverPanel();
    ASSERT_FALSE(without.g.shown("MoreGamesGroup"));
    const engine::Rect panel = rect(without, "GameOverPanel"), best = rect(without, "GameOverHighScore");
    EXPECT_FLOAT_EQ(panel.yMax(), panelWith.yMax());
    // The panel shrinks by more than the row's own height, so the spacing around the row goes too.
    EXPECT_LT(panel.height, panelWith.height - row.height);
    const engine::Rect replay = rect(without, "GameOverReplayButton");
    EXPECT_LT(replay.yMax(), best.y);
    EXPECT_LT(best.y - replay.yMax(), 0.15f * panel.height) << "an empty band under the high score";
    EXPECT_GE(replay.y, panel.y);
}

// A keyboard player: the offer's first Enter watches the video; Down moves to
// "no thanks", and from the game-over panel the keys go home.
TEST(GUIContinue, TheOfferAndTheGameOverPanelAnswerTheKeys) {
    using Key = engine::DesktopInput::Key;
    {
        AdsRace r(3000, true, false);
        Game().GameOver();
        r.g.seconds(4.5);
        ASSERT_TRUE(r.g.shown("RewardVideoPanel"));
        // No key used yet: the first Enter shows the focus on WATCH VIDEO.
        r.g.pressKey(Key::Enter);
        r.g.frames(1);
        EXPECT_EQ(r.sdk->count("video.show"), 0u);
        r.g.pressKey(Key::Enter);
        r.g.frames(1);
        EXPECT_EQ(r.sdk->count("video.show"), 1u);
    }
    {
        // Steered by the keys: the panel opens with its focus shown.
        AdsRace r(3000, true, false);
        // Runs the race on for another 2.5 s, so the Left key below is pressed while the car is
        // being driven.
        r.started();
        r.g.pressKey(Key::Left);
        r.g.frames(1);
        Game().GameOver();
        r.g.seconds(4.5);
        ASSERT_TRUE(r.g.shown("RewardVideoPanel"));
        EXPECT_TRUE(r.g.engine().ui().focusVisible());
        r.g.pressKey(Key::Enter);
        r.g.frames(1);
        EXPECT_EQ(r.sdk->count("video.show"), 1u);
    }
    AdsRace r(3000, true, false);
    Game().GameOver();
    r.g.seconds(4.5);
    // Both keys arrive before one frame and must be taken in order: Down moves the focus to "no
    // thanks", then Space presses it.
    r.g.pressKey(Key::Down);
    r.g.pressKey(Key::Space);
    r.g.frames(1);
    EXPECT_EQ(r.sdk->count("video.show"), 0u);
    ASSERT_TRUE(r.g.shown("GameOverPanel"));
    r.g.pressKey(Key::Left); // from its default, replay, to home
    r.g.pressKey(Key::Enter);
    r.g.frames(2);
    EXPECT_EQ(r.g.world().sceneIndex(), 0);
}
