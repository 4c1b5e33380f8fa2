#include <functional>

#include "RaceFixture.h"
#include "engine/physics/Collision.h"
#include "game/core/RunStats.h"
#include "tests/support/Printers.h"

using engine::Vec3;

namespace {
// Empties the tank; the timer finds it at its next check and the slow-down starts.
void RunDry(TestRace& g) {
    // A race starts with 99 units, so taking 100 empties the tank whatever has been used so far.
    // The timer looks every 0.85 s, which is why one second is enough for the wait that follows.
    g.race().UpdateFuelTime(-100);
    // The slow-down's first step turns the car solid.
    ASSERT_TRUE(g.until([&] { return !g.collider().isTrigger; }, 1));
}
} // namespace

TEST(PlayerSlowDown, OutOfFuelTheSpeedAndPitchFallLinearlyToAStopInOnePointTwoSecondsThenTheGameIsOver) {
    TestRace g;
    g.toFullSpeed();
    // The start ramp has already logged its own UpdateEngine events; this index lets the pitch
    // check below skip them.
    size_t soundsBefore = g.eventsNamed("sound").size();
    RunDry(g);
    EXPECT_FALSE(g.collider().isTrigger) << "solid while it slows down";
    // RunDry returns in the frame of the first slow-down step, so this first entry is already 16.5
    // * 71/72, about 16.27, and not full speed.
    std::vector<float> speeds{g.car().GetSpeed()};
    // The cap of 200 entries ends the loop if the game over never comes; the size check then fails
    // instead of the test hanging.
    while (g.race().GetGameState() && speeds.size() < 200) {
        g.frames(1);
        speeds.push_back(g.car().GetSpeed());
    }
    // 72 steps of 1/60 s to 0, and the game over at the step after.
    ASSERT_EQ(speeds.size(), 73u);
    // Entry k holds the speed after step k + 1: k = 35 gives 8.25 and k = 71 gives 0.
    for (size_t k = 0; k < 72; ++k)
        EXPECT_NEAR(speeds[k], 16.5f * (1 - static_cast<float>(k + 1) / 72), 1e-3) << k;
    EXPECT_EQ(speeds.back(), 0);

    std::vector<float> pitches;
    auto sounds = g.eventsNamed("sound");
    for (size_t i = soundsBefore; i < sounds.size(); ++i)
        if (sounds[i]["op"] == "UpdateEngine") pitches.push_back(sounds[i]["pitch"].get<float>());
    // One pitch per step. The frame of the game over changes no speed and so adds none, which
    // leaves 72 pitches against 73 speeds.
    ASSERT_EQ(pitches.size(), 72u);
    EXPECT_NEAR(pitches.front(), 1.2f - 0.4f / 72, 1e-4);
    EXPECT_NEAR(pitches[35], 1.0f, 1e-3);
    EXPECT_FLOAT_EQ(pitches.back(), 0.8f);

    EXPECT_EQ(RunStats::gameOvers, 1);
    EXPECT_EQ(g.sounds("StopEngine"), 1);
    EXPECT_EQ(g.sounds("PlayGameOver"), 1);
}

TEST(PlayerSlowDown, ItStopsTheStartRamp) {
    TestRace g;
    // The ramp makes its first step in kShortRampFrame itself, so 30 frames later it has made 31
    // of 150 steps and the speed is about 3.4. It goes on rising until the timer notices the empty
    // tank.
    g.frames(kShortRampFrame + 30 - g.frame());
    RunDry(g);
    float from = g.car().GetSpeed();
    g.frames(36);
    // The slow-down takes 72 steps from any speed. One is done at `from`, so 36 more leave 35/71
    // of it, close enough to half for the tolerance. A ramp still running would add 0.11 a frame,
    // nearly 4 in all.
    EXPECT_NEAR(g.car().GetSpeed(), from * 0.5f, 0.3f) << "the start ramp no longer lifts it";
    ASSERT_TRUE(g.until([&] { return !g.race().GetGameState(); }, 1));
    // Longer than the 150 frames of a whole start ramp, so a ramp that had survived the game over
    // would show as speed here.
    g.frames(200);
    EXPECT_EQ(g.car().GetSpeed(), 0);
    EXPECT_EQ(g.sounds("StopEngine"), 1);
}

namespace {
// Stands in for a car of the traffic: which kind of contact the player's car makes with it.
struct ContactLog : engine::Component {
    // CompareTag's bool is added as 0 or 1, so contacts with anything but the player leave both
    // counts alone.
    int collisions = 0, triggers = 0;
    void OnCollisionEnter2D(const engine::Collision& c) override { collisions += c.CompareTag("Player"); }
    void OnTriggerEnter2D(const engine::Collision& c) override { triggers += c.CompareTag("Player"); }
};
} // namespace

TEST(PlayerWin, TheWinStopsTheSlowDownAndTheEngineAndTheCarLeavesSolidSoTrafficInItsWayIsHit) {
    TestRace g;
    g.toFullSpeed();
    RunDry(g);
    // Well inside the 72 steps: the car still has about 11.7 of speed when the win comes.
    g.frames(20);
    g.race().GameWin();
    // Read without stepping a frame: GameWin itself has to set the 0, not a later update.
    EXPECT_EQ(g.car().GetSpeed(), 0);
    EXPECT_FALSE(g.collider().isTrigger);
    EXPECT_EQ(g.sounds("StopEngine"), 1);
    EXPECT_EQ(g.sounds("PlayCheckPoint"), 1);

    // A car of the traffic right in the way up: the solid car collides with it
    // (the traffic's handlers clear it), it does not slip through as a trigger.
    auto& traffic = g.place("tree", g.carPos() + Vec3{0, 4, 0});
    auto& log = traffic.AddComponent<ContactLog>();
    // Four seconds outlast the roughly 50 steps the slow-down had left, so a game over still
    // pending from it would be counted below.
    g.frames(60 * 4);
    EXPECT_EQ(RunStats::gameOvers, 0) << "no game over after a win";
    // Passing false counts calls that were made but not played too, so a muted game-over sound
    // would also fail this.
    EXPECT_EQ(g.sounds("PlayGameOver", false), 0);
    EXPECT_EQ(g.car().GetSpeed(), 0);
    // The win drive moves the car's own position while GetSpeed stays 0, so the speed says nothing
    // about whether it is leaving.
    EXPECT_GT(g.carPos().y, 16) << "the car has driven out of view";
    EXPECT_EQ(log.collisions, 1);
    EXPECT_EQ(log.triggers, 0);
}

TEST(PlayerContinue, AfterTheVideoTheCarIsBackAtTheRespawnUprightAsATriggerAndAcceleratesFromZero) {
    TestRace g;
    g.toFullSpeed();
    // Half a second of steering takes the car off the middle, so the position check after the
    // continue has something to undo.
    g.touchSide(+1);
    g.frames(30);
    g.release();
    RunDry(g);
    ASSERT_TRUE(g.until([&] { return !g.race().GetGameState(); }, 2));
    g.frames(30);
    g.race().RelivePlayer();
    EXPECT_EQ(g.carPos(), (Vec3{0, 2, 0}));
    EXPECT_EQ(g.car().transform().eulerAngles().z, 0);
    EXPECT_TRUE(g.collider().isTrigger);
    // RelivePlayer makes the first of the 150 ramp steps within the call, hence 0.11 rather than 0
    // before any frame has run.
    EXPECT_NEAR(g.car().GetSpeed(), 16.5f / 150, 1e-4) << "the ramp's first step";
    EXPECT_EQ(g.sounds("PlayEngine"), 2);
    g.frames(150);
    EXPECT_EQ(g.car().GetSpeed(), 16.5f);
    // Contacts count again.
    g.place("wall", g.carPos());
    EXPECT_TRUE(g.untilContact([&] { return g.car().GetExplosionState(); }));
}

TEST(PlayerContinue, TheFuelTimerRunsAgainUntilTheTankIsEmptyAndTheSecondGameOver) {
    TestRace g;
    g.toFullSpeed();
    RunDry(g);
    ASSERT_TRUE(g.until([&] { return !g.race().GetGameState(); }, 2));
    g.race().RelivePlayer();
    EXPECT_EQ(g.race().GetFuelTime(), 30);
    g.frames(51);
    EXPECT_EQ(g.race().GetFuelTime(), 29) << "one unit every 0.85 s again";
    // After the first unit, 29 more take 24.65 s, the check that finds the tank empty 0.85 s and
    // the slow-down 1.2 s: 26.7 s against a limit of 27.5 s. The count reaches 2 because a
    // continue does not reset it.
    ASSERT_TRUE(g.until([&] { return RunStats::gameOvers == 2; }, 30 * 0.85 + 2));
    EXPECT_EQ(g.race().GetFuelTime(), 0);
}

// The finish line reached while the timer waits for its next unit.
TEST(PlayerWin, AWinWhileTheFuelTimerWaitsEndsItWithoutAGameOverAndKeepsTheContinue) {
    TestRace g;
    g.toFullSpeed();
    g.frames(20);
    const int fuel = g.race().GetFuelTime();
    g.race().GameWin();
    // Long enough for four more units at 0.85 s each, had the timer kept running.
    g.seconds(4);
    EXPECT_EQ(g.race().GetFuelTime(), fuel) << "no unit taken after the win";
    EXPECT_EQ(RunStats::gameOvers, 0);
    EXPECT_EQ(g.sounds("PlayGameOver", false), 0);
    EXPECT_FALSE(g.shown("EmptyFuelBox"));
    EXPECT_FALSE(SaveManager::relivePlayer);
}

TEST(PlayerSlowDown, TheLastUnitShowsZeroAndTheCarSlowsAtTheTimersNextCheck) {
    TestRace g;
    g.toFullSpeed();
    // Leaves exactly one unit: with 97 in the tank the change is -96. The timer itself then takes
    // the last one, unlike in RunDry.
    g.race().UpdateFuelTime(1 - g.race().GetFuelTime());
    ASSERT_TRUE(g.until([&] { return g.race().GetFuelTime() == 0; }, 1));
    const long long emptied = g.frame();
    EXPECT_EQ(g.label("FuelTime"), "000");
    EXPECT_TRUE(g.collider().isTrigger) << "still racing at full speed";
    EXPECT_EQ(g.car().GetSpeed(), 16.5f);
    ASSERT_TRUE(g.until([&] { return !g.collider().isTrigger; }, 2));
    EXPECT_EQ(g.frame() - emptied, 51) << "0.85 s after the last unit";
}

// Whatever sets the speed when the race ends stops: the win's 0 holds.
TEST(PlayerWin, TheWinStopsTheStartRampAndThePushRecoveryRamp) {
    // Each case leaves the car part way up a different ramp, since two separate ramps can be
    // setting the speed when the win comes.
    struct Case {
        const char* ramp;
        std::function<void(TestRace&)> into;
    } cases[] = {
        {"start ramp", [](TestRace& g) { g.frames(kShortRampFrame + 40 - g.frame()); }},
        {"recovery ramp",
         [](TestRace& g) {
             g.toFullSpeed();
             g.place("potholes", g.carPos());
             // An ASSERT inside a lambda leaves just the lambda, so the caller goes on; its own
             // bounds on the speed confirm that a ramp is really under way.
             ASSERT_TRUE(g.untilContact([&] { return g.car().GetImpactState(); }));
             ASSERT_TRUE(g.until([&] { return !g.car().GetImpactState(); }, 1));
             g.frames(5);
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.ramp);
        TestRace g;
        c.into(g);
        ASSERT_GT(g.car().GetSpeed(), 0);
        ASSERT_LT(g.car().GetSpeed(), 16.5f) << "the ramp is under way";
        g.race().GameWin();
        // Checked after every frame because a leftover ramp would lift the speed at its next step,
        // and a single look at the end might miss a brief rise.
        for (int i = 0; i < 60; ++i) {
            g.frames(1);
            ASSERT_EQ(g.car().GetSpeed(), 0) << "frame " << i << " after the win";
        }
    }
}

// A push in the last moments of the slow-down: the car that comes to a stop
// stands upright at once, not tilted until the push would have ended.
TEST(PlayerSlowDown, ACarPushedAsItStopsStandsUprightAtTheGameOver) {
    TestRace g;
    g.toFullSpeed();
    RunDry(g);
    g.frames(60); // 0.2 s of the 1.2 s left
    g.place("potholes", g.carPos());
    ASSERT_TRUE(g.untilContact([&] { return g.car().GetImpactState(); }));
    ASSERT_NE(g.car().transform().eulerAngles().z, 0) << "tilted by the push";
    ASSERT_TRUE(g.until([&] { return !g.race().GetGameState(); }, 1));
    EXPECT_EQ(g.car().transform().eulerAngles().z, 0);
}
