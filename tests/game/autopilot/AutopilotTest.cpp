// The autopilot plays from the menu through the player's own input: it wins
// a course, its run replays from the recorded input alone, and without
// steering it never touches the screen yet still works the buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Fields.h"
#include "engine/core/World.h"
#include "game/GameApp.h"
#include "game/HeadlessGame.h"
#include "game/autopilot/Autopilot.h"
#include "game/core/GameManager.h"
#include "game/core/RunStats.h"
#include "game/core/SaveManager.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// The tests start in scene 0 and race in scene 1, so the pilot's object is kept across loads;
// otherwise the load that starts the race would take it away with the menu.
Autopilot& AddAutopilot(HeadlessGame& g, Autopilot::Options o) {
    engine::GameObject& pilot = g.world().CreateObject("Autopilot");
    Autopilot& a = pilot.AddComponent<Autopilot>(o);
    g.world().KeepAcrossLoads(&pilot);
    return a;
}

using TempDir = testsupport::TempFolder;

engine::Json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return engine::Json::parse(in);
}

} // namespace

TEST(Autopilot, StartsFromTheMenuAndWinsTheFirstCourse) {
    HeadlessGame g({.scene = 0, .seed = 1});
    AddAutopilot(g, {});
    // Stops at the first course to end, won or lost; the counters below tell which it was.
    ASSERT_TRUE(g.until([] { return RunStats::CoursesPlayed() > 0; }, 200)) << "no course ended";
    EXPECT_EQ(RunStats::coursesWon, 1);
    EXPECT_EQ(RunStats::gameOvers, 0);
    EXPECT_LE(RunStats::crashes, 3);
    // Ends the test here on null, before the next line reads through it.
    ASSERT_TRUE(GameManager::Instance);
    EXPECT_GT(GameManager::Instance->GetFuelTime(), 0);
}

TEST(Autopilot, WithoutSteeringItNeverTouchesButStillStartsAndReplays) {
    HeadlessGame g({.scene = 0, .seed = 1});
    AddAutopilot(g, {.steer = false});
    int touchedFrames = 0;
    // Adds one for a frame with touches, however many it holds, so a single touch anywhere in the
    // run breaks the zero below.
    g.engine().input().setFrameHook([&](engine::Input::Frame& f) { touchedFrames += !f.touches.empty(); });
    // Menu, race, and the race again from the game-over panel's replay.
    ASSERT_TRUE(g.until([&] { return g.world().sceneLoads() >= 3; }, 200));
    EXPECT_EQ(touchedFrames, 0);
    EXPECT_EQ(RunStats::gameOvers, 1);
    EXPECT_EQ(RunStats::coursesWon, 0);
    EXPECT_EQ(g.world().sceneIndex(), 1);
    EXPECT_EQ(SaveManager::courseIndex, 0);
}

TEST(Autopilot, ARecordedRunReplaysToTheSameState) {
    TempDir dir;
    GameOptions rec;
    rec.headless = true;
    rec.autopilot = true;
    rec.courses = 1;
    rec.seed = 1;
    rec.ads = "off";
    // Each run gets its own save folder, so the replay can't start from progress the recorded run
    // saved.
    rec.dataDir = (dir.path / "save-a").string();
    rec.record = (dir.path / "run.rec").string();
    rec.report = (dir.path / "a.json").string();
    ResetGameProcessState(1);
    ASSERT_EQ(RunGame(rec, nullptr), 0);

    GameOptions play;
    play.dataDir = (dir.path / "save-b").string();
    play.replay = rec.record;
    play.report = (dir.path / "b.json").string();
    // Both runs share one process, and static state outlives a run, so the same reset with the
    // same value comes before each.
    ResetGameProcessState(1);
    ASSERT_EQ(RunGame(play, nullptr), 0);

    engine::Json a = ReadJson(rec.report), b = ReadJson(play.report);
    // Held to 1 rather than only to each other, so two runs that fail alike don't pass.
    EXPECT_EQ(a["coursesWon"], 1);
    EXPECT_EQ(b["coursesWon"], 1);
    EXPECT_EQ(a["frames"], b["frames"]);
    EXPECT_EQ(a["score"], b["score"]);
    EXPECT_EQ(a["stateHash"], b["stateHash"]);
}
