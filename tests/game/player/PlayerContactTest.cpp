/*
 * Puts tagged objects on the player's car in a running race and checks what each contact does:
 * wreck it, refuel it, or nothing. A typical test brings a TestRace to full speed, places an
 * object, runs frames until the game's state shows the contact, then reads the car, the static
 * counters in RunStats and SaveManager and the fixture's event log. The expected counts hold
 * because each new TestRace starts the RunStats counters from zero. The crash tests also follow
 * the sequence after the contact, counted in frames at 60 a second, up to the car's return to the
 * road.
 */
#include "RaceFixture.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "game/core/RunStats.h"
#include "tests/support/Printers.h"

using engine::Vec3;

namespace {
// Counts by the size of the change, so the timer's own units do not mix with a can's +7 or a
// crash's -5. Fuel events without a change are skipped.
int FuelChanges(TestRace& g, int change) {
    int n = 0;
    for (auto& e : g.eventsNamed("fuel"))
        if (e.contains("change") && e["change"] == change) ++n;
    return n;
}
// Things that would act on the car, all touching it; the can clear of the
// enemy car, which would run it over.
void PlaceAllAtTheCar(TestRace& g) {
    g.place("wall", g.carPos());
    // The enemy car stands 0.4 to the right and the can below 0.3 to the left, which leaves 0.7
    // between their centres.
    g.place("enemy", g.carPos() + Vec3{0.4f, 0, 0});
    g.place("potholes", g.carPos());
    g.place("petrol", g.carPos() + Vec3{-0.3f, 0, 0});
}
} // namespace

TEST(PlayerContacts, WallsTrucksAndHolesWreckTheCar) {
    for (const char* tag : {"wall", "truck", "hole"}) {
        TestRace g;
        g.toFullSpeed();
        // A handle, not a reference: the object may be destroyed during the test, and the handle
        // then reads as false.
        auto wrecker = g.place(tag, g.carPos()).handle();
        ASSERT_TRUE(g.untilContact([&] { return g.car().GetExplosionState(); })) << tag;
        EXPECT_EQ(g.car().GetSpeed(), 0) << tag;
        EXPECT_FALSE(g.carShown()) << tag;
        EXPECT_FALSE(g.collider().enabled) << tag;
        EXPECT_EQ(RunStats::crashes, 1) << tag;
        EXPECT_EQ(g.sounds("PlayExplosion"), 1) << tag;
        EXPECT_EQ(g.sounds("StopEngine"), 1) << tag;
        EXPECT_NE(g.find("Explosion"), nullptr) << tag;
        ASSERT_EQ(g.eventsNamed("crash").size(), 1u) << tag;
        EXPECT_EQ(g.eventsNamed("crash")[0]["tag"], tag);
        // 2.1 s is 126 frames, just past the 120 after which a hole is removed. Walls and trucks
        // must still be there.
        g.seconds(2.1);
        EXPECT_EQ(static_cast<bool>(wrecker), std::string(tag) != "hole")
            << "only a hole is removed, 2 s later";
    }
}

TEST(PlayerContacts, AFuelCanGivesFuelAndPointsAndGoes) {
    TestRace g;
    g.toFullSpeed();
    int fuel = g.race().GetFuelTime();
    // UpdateFuelTime takes a change, not a new value: from 99 units this passes -1. At 98 the
    // can's 7 would make 105, so the cap of 100 shows.
    g.race().UpdateFuelTime(98 - fuel); // the tank takes only 2 more
    EXPECT_EQ(g.label("FuelTime"), "098") << "every fuel change shows at once";
    int score = SaveManager::score;
    engine::GameObject& can = g.place("petrol", g.carPos() + Vec3{0, 0.3f, 0});
    // Copied now, because the can is gone by the time the bonus position is compared.
    const Vec3 canAt = can.transform().position();
    auto canHandle = can.handle();
    ASSERT_TRUE(g.untilContact([&] { return RunStats::pickups == 1; }));
    g.frames(1);
    // The fuel timer may take a unit in the same frames; the can's own change is what counts.
    ASSERT_EQ(FuelChanges(g, 7), 1);
    for (auto& e : g.eventsNamed("fuel"))
        if (e.contains("change") && e["change"] == 7) {
            // The event reports the full change of 7 although only 2 units fitted; its value is
            // the capped tank.
            EXPECT_EQ(e["value"], 100);
        }
    // 099 is right too, when the timer took a unit after the can had filled the tank.
    EXPECT_EQ(g.label("FuelTime"), (g.race().GetFuelTime() == 100 ? "100" : "099"));
    EXPECT_EQ(SaveManager::score, score + 3000);
    EXPECT_GE(g.sounds("PlayPetrol"), 1);
    EXPECT_FALSE(canHandle) << "the can is removed at once";
    EXPECT_TRUE(g.shown("PointsBonus"));
    EXPECT_EQ(g.find("PointsBonus")->transform().position(), (canAt + Vec3{0, 1, 0})) << "1 above the can";
    EXPECT_FALSE(g.car().GetImpactState());
    EXPECT_EQ(g.car().GetSpeed(), 16.5f);
}

TEST(PlayerContacts, OtherTagsAndContactsWhileTheRaceIsNotRunningChangeNothing) {
    // Before the start.
    {
        TestRace g;
        PlaceAllAtTheCar(g);
        // The frame targets are absolute, so the frames already run are subtracted. This stops 10
        // frames before the race starts.
        g.frames(kRaceStartFrame - 10 - g.frame());
        EXPECT_FALSE(g.car().GetImpactState());
        // One sum checks all three counters, as counts cannot cancel each other out.
        EXPECT_EQ(RunStats::crashes + RunStats::pushes + RunStats::pickups, 0);
        EXPECT_EQ(g.withTag("petrol").size(), 1u);
    }
    // A tag the car does not know, while racing.
    {
        TestRace g;
        g.toFullSpeed();
        g.place("tree", g.carPos());
        g.frames(10);
        EXPECT_FALSE(g.car().GetImpactState());
        EXPECT_EQ(g.car().GetSpeed(), 16.5f);
    }
    // After a win and after a game over.
    for (bool won : {true, false}) {
        TestRace g;
        g.toFullSpeed();
        if (won) {
            g.race().GameWin();
        } else {
            // Takes more than the tank holds. The game over comes only after the timer's check and
            // the slow-down, hence the wait of up to 3 s.
            g.race().UpdateFuelTime(-100);
            ASSERT_TRUE(g.until([&] { return !g.race().GetGameState(); }, 3));
        }
        // Placed only now, so that the first contact happens with the race already ended.
        PlaceAllAtTheCar(g);
        g.frames(10);
        EXPECT_FALSE(g.car().GetImpactState()) << won;
        EXPECT_EQ(RunStats::crashes + RunStats::pushes + RunStats::pickups, 0) << won;
    }
}

TEST(PlayerCrash, ExplosionThenTheWreckAtOneAndAHalfSecondsThenTheCarBackAtTwoAndAHalfWithFiveUnitsLess) {
    TestRace g;
    g.toFullSpeed();
    g.frames(20);
    g.touchSide(+1); // steer off the respawn line first
    g.frames(20);
    g.release();
    const Vec3 at = g.carPos();
    // 20 frames of touch at 2.8 units a second move the car about 0.93. Without this distance from
    // x 0 the later check of the respawn position would prove nothing.
    ASSERT_GT(at.x, 0.3f);
    auto hole = g.place("hole", at).handle();
    ASSERT_TRUE(g.untilContact([&] { return g.car().GetExplosionState(); }));
    const long long crash = g.frame();
    // Runs to a frame counted from the crash, not from the previous step, so the offsets below
    // read as one timeline: 90 is 1.5 s, 120 is 2 s and 150 is 2.5 s.
    auto step = [&](long long toOffset) { g.frames(crash + toOffset - g.frame()); };

    step(89);
    EXPECT_NE(g.find("Explosion"), nullptr);
    EXPECT_EQ(g.find("DeadPlayer"), nullptr);
    step(90);
    EXPECT_EQ(g.find("Explosion"), nullptr) << "the effect lasts 1.5 s";
    ASSERT_NE(g.find("DeadPlayer"), nullptr);
    EXPECT_EQ(g.find("DeadPlayer")->transform().position(), at);
    step(119);
    EXPECT_TRUE(hole);
    step(120);
    EXPECT_FALSE(hole) << "the hole is removed 2 s after the crash";
    step(149);
    EXPECT_TRUE(g.car().GetExplosionState());
    EXPECT_FALSE(g.carShown());
    // The penalty is taken when the car comes back, not at the crash.
    EXPECT_EQ(FuelChanges(g, -5), 0);
    step(150);
    EXPECT_FALSE(g.car().GetExplosionState());
    EXPECT_FALSE(g.car().GetImpactState());
    EXPECT_TRUE(g.carShown());
    EXPECT_TRUE(g.collider().enabled);
    EXPECT_EQ(g.find("DeadPlayer"), nullptr);
    EXPECT_EQ(g.carPos(), (Vec3{0, 2, 0}));
    EXPECT_EQ(g.car().transform().eulerAngles().z, 0);
    EXPECT_EQ(FuelChanges(g, -5), 1);
    EXPECT_EQ(g.sounds("PlayEngine"), 2) << "the start ramp runs again";
    // One frame more than the 150 of the 2.5 s ramp.
    g.frames(151);
    EXPECT_EQ(g.car().GetSpeed(), 16.5f);
}

TEST(PlayerCrash, ACrashDuringTheStartRampEndsItAtOnceWithTheEngineStopped) {
    TestRace g;
    g.frames(kShortRampFrame + 40 - g.frame());
    ASSERT_GT(g.car().GetSpeed(), 0);
    g.place("truck", g.carPos());
    ASSERT_TRUE(g.untilContact([&] { return g.car().GetExplosionState(); }));
    // Checked on every frame, since a ramp still running would lift the speed again. The 60 frames
    // end well before the car returns at 150 and starts a new ramp.
    for (int i = 0; i < 60; ++i) {
        g.frames(1);
        ASSERT_EQ(g.car().GetSpeed(), 0);
    }
    EXPECT_EQ(g.sounds("StopEngine"), 2) << "once at the crash, once as the ramp ends";
}

TEST(PlayerCrash, WithThreeUnitsLeftTheCarComesBackEmptyAndTheRaceSlowsToAnEnd) {
    TestRace g;
    g.toFullSpeed();
    // Sets the tank to exactly 3, less than the 5 units a crash costs.
    g.race().UpdateFuelTime(3 - g.race().GetFuelTime());
    g.place("wall", g.carPos());
    ASSERT_TRUE(g.untilContact([&] { return g.car().GetExplosionState(); }));
    // The timer may take its units meanwhile; the penalty never goes below 0.
    ASSERT_TRUE(g.until([&] { return !g.car().GetExplosionState(); }, 3));
    EXPECT_EQ(g.race().GetFuelTime(), 0);
    EXPECT_TRUE(g.until([&] { return !g.race().GetGameState(); }, 3));
    EXPECT_EQ(RunStats::gameOvers, 1);
}

TEST(PlayerCrash, ACrashSwitchesOffThePotholesOnTheScreenButNotThoseAboveIt) {
    TestRace g;
    g.toFullSpeed();
    engine::Transform& road = g.find("EnemyManager")->transform();
    auto pothole = [&](float y) -> engine::Collider2D& {
        engine::GameObject& p =
            g.world().Instantiate(g.world().assets().templ("pothole"), {2, y, 0}, {}, &road);
        // Without this the hole would scroll with the road and leave the height the test gave it.
        p.GetComponent<Movement>()->enabled = false;
        return *p.GetComponent<engine::Collider2D>();
    };
    engine::Camera* cam = engine::Camera::main();
    // The orthographic size is half the view's height, so this is the upper edge of the screen.
    const float top = cam->transform().position().y + cam->orthographicSize;
    engine::Collider2D& onScreen = pothole(top - 3);
    engine::Collider2D& above = pothole(top + 2);
    g.place("wall", g.carPos());
    ASSERT_TRUE(g.untilContact([&] { return g.car().GetExplosionState(); }));
    EXPECT_FALSE(onScreen.enabled);
    EXPECT_TRUE(above.enabled);
}

TEST(PlayerCrash, TheExplosionScrollsDownWithTheRoadAndGoesAfterOneAndAHalfSeconds) {
    TestRace g;
    g.toFullSpeed();
    // Called directly, without a crash, so the car keeps its 16.5 and the road keeps scrolling.
    g.race().InstantiateExplosion({1, 15, 0});
    engine::Handle<engine::GameObject> boom = g.find("Explosion")->handle();
    g.frames(30);
    ASSERT_TRUE(boom);
    // 30 frames are 0.5 s, which takes the effect from 15 down to 6.75.
    EXPECT_NEAR(boom->transform().position().y, 15 - 16.5f * 0.5f, 1e-3) << "at the car's speed";
    // Brings the total to 1.55 s, just past the effect's 1.5 s.
    g.seconds(1.05);
    EXPECT_FALSE(boom);
}

// A hole standing where the car reappears, after a crash or a continue, goes
// before it can wreck the car a second time; one beside it stays.
TEST(PlayerCrash, AHoleOnThePutBackPlaceIsRemovedWhenTheCarReappears) {
    for (bool afterContinue : {false, true}) {
        SCOPED_TRACE(afterContinue ? "continue" : "crash");
        TestRace g;
        g.toFullSpeed();
        const Vec3 back = g.carPos(); // the respawn position
        if (afterContinue) {
            g.race().UpdateFuelTime(-100);
            ASSERT_TRUE(g.until([&] { return !g.race().GetGameState(); }, 2));
        } else {
            auto wall = g.place("wall", back).handle();
            ASSERT_TRUE(g.untilContact([&] { return g.car().GetExplosionState(); }));
            // A wall stays after a crash and would wreck the car again on its return, hiding what
            // the hole does.
            g.world().Destroy(wall.get());
        }
        // Both holes are placed while the car is wrecked or the game is over, when contacts do
        // nothing. The first overlaps the respawn position, the second is 1.5 to its right.
        auto onIt = g.place("hole", back + Vec3{0.2f, 0.3f, 0}).handle();
        auto beside = g.place("hole", back + Vec3{1.5f, 0, 0}).handle();
        g.frames(1);
        if (afterContinue)
            g.race().RelivePlayer();
        else
            ASSERT_TRUE(g.until([&] { return !g.car().GetExplosionState(); }, 3));
        // Half a second in which a hole left under the car would cause a second crash.
        g.frames(30);
        EXPECT_FALSE(onIt);
        EXPECT_TRUE(beside);
        EXPECT_EQ(RunStats::crashes, afterContinue ? 0 : 1) << "no second crash";
        EXPECT_TRUE(g.carShown());
    }
}
