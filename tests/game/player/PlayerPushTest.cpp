/*
 * Checks the push the car gets from an enemy car or a pothole: a slide of 0.65 to the side in 0.5
 * s at reduced speed, then 0.5 s back up to full speed. The tests place an object at the car, wait
 * for the impact state to rise and count frames from there, at 60 a second. Others mix the push
 * with a second hit, the start ramp, a wreck or steering, and check which of them sets the speed
 * and the position. The impact state marks the slide and falls when it ends; a wreck keeps it up
 * until the car returns.
 */
#include "RaceFixture.h"
#include "game/core/RunStats.h"
#include "tests/support/Printers.h"

using engine::Vec3;

namespace {
// 70 percent of full speed, which is 11.55.
constexpr float kPushedSpeed = 16.5f * 0.7f;
}

TEST(PlayerPush, AnEnemyCarAtTheSameXPushesTheCarLeftAndIsPushedRightAndUp) {
    TestRace g;
    g.toFullSpeed();
    const Vec3 at = g.carPos();
    // With both at the same x neither side is nearer, so this fixes the direction for a tie: the
    // player goes left, the enemy right.
    engine::GameObject& enemy = g.place("enemy", at);
    auto* controller = enemy.GetComponent<EnemyController>();
    ASSERT_TRUE(g.untilContact([&] { return g.car().GetImpactState(); }));
    EXPECT_TRUE(controller->IsImpact());
    EXPECT_EQ(g.car().GetSpeed(), kPushedSpeed);
    EXPECT_FLOAT_EQ(g.car().transform().eulerAngles().z, -30);
    EXPECT_EQ(g.sounds("PlayImpact"), 1);
    EXPECT_EQ(RunStats::pushes, 1);
    const long long hit = g.frame();

    // Steering is off during the slide.
    g.touchSide(+1);
    // The sound is due 12 frames after the hit (0.2 s): still silent after 11, played after one
    // more.
    g.frames(11);
    EXPECT_EQ(g.sounds("PlaySlowSpeed"), 0);
    g.frames(1);
    EXPECT_EQ(g.sounds("PlaySlowSpeed"), 1) << "0.2 s after the hit";
    g.until([&] { return !g.car().GetImpactState(); }, 1);
    // Let go as soon as the slide ends, so steering does not shift the x compared below.
    g.release();
    EXPECT_EQ(g.frame() - hit, 30) << "the slide lasts 0.5 s";
    EXPECT_FLOAT_EQ(g.carPos().x, at.x - 0.65f);
    EXPECT_EQ(g.carPos().y, 2);
    EXPECT_EQ(g.car().transform().eulerAngles().z, 0);
    EXPECT_NEAR(enemy.transform().position().x, at.x + 0.7f, 1e-4);
    EXPECT_NEAR(enemy.transform().position().y, at.y + 0.7f, 1e-4);
    EXPECT_FALSE(controller->IsImpact());

    // Then 0.5 s back up to full speed, steering on again.
    float before = g.car().GetSpeed();
    EXPECT_GT(before, kPushedSpeed);
    EXPECT_LT(before, 16.5f);
    g.frames(30);
    EXPECT_EQ(g.car().GetSpeed(), 16.5f);
    EXPECT_EQ(g.sounds("PlayImpact"), 1);
}

TEST(PlayerPush, APotholePushesTheCarAwayFromItWithoutTheImpactSoundAndStays) {
    TestRace g;
    g.toFullSpeed();
    const Vec3 at = g.carPos();
    // The pothole is 0.3 to the left, so the car slides right and leans to +30, the mirror of the
    // enemy case above.
    auto pothole = g.place("potholes", at + Vec3{-0.3f, 0, 0}).handle();
    ASSERT_TRUE(g.untilContact([&] { return g.car().GetImpactState(); }));
    EXPECT_FLOAT_EQ(g.car().transform().eulerAngles().z, 30);
    g.until([&] { return !g.car().GetImpactState(); }, 1);
    EXPECT_FLOAT_EQ(g.carPos().x, at.x + 0.65f);
    EXPECT_EQ(g.sounds("PlayImpact"), 0);
    EXPECT_EQ(g.sounds("PlaySlowSpeed"), 1);
    EXPECT_TRUE(pothole);
}

TEST(PlayerPush, DuringASlideAPotholeIsIgnoredAnEnemyCarBlowsUpAndAFuelCanIsTaken) {
    TestRace g;
    g.toFullSpeed();
    g.place("potholes", g.carPos());
    ASSERT_TRUE(g.untilContact([&] { return g.car().GetImpactState(); }));
    int score = SaveManager::score;
    g.place("potholes", g.carPos());
    // Ahead of the car but touching it; an enemy met during a slide is destroyed instead of
    // starting a second push.
    auto enemy = g.place("enemy", g.carPos() + Vec3{0, 0.4f, 0}).handle();
    g.place("petrol", g.carPos());
    ASSERT_TRUE(g.untilContact([&] { return !enemy; }));
    g.frames(2);
    EXPECT_EQ(RunStats::pushes, 1);
    EXPECT_EQ(RunStats::pickups, 1);
    // The 3000 are the can's points alone.
    EXPECT_EQ(SaveManager::score, score + 3000) << "the blown-up car scores nothing through the player";
    EXPECT_NE(g.find("Explosion"), nullptr);
    EXPECT_EQ(g.sounds("PlayImpact"), 0);
    EXPECT_FALSE(g.car().GetExplosionState());
}

TEST(PlayerPush, ASecondPushStopsTheFirstsRecoveryAndSlowsTheCarAgain) {
    TestRace g;
    g.toFullSpeed();
    g.place("potholes", g.carPos() + Vec3{0.2f, 0, 0});
    ASSERT_TRUE(g.untilContact([&] { return g.car().GetImpactState(); }));
    g.until([&] { return !g.car().GetImpactState(); }, 1);
    // Ten of the recovery's thirty frames, so the speed lies between 11.55 and 16.5 when the
    // second push comes.
    g.frames(10); // part way back up
    ASSERT_GT(g.car().GetSpeed(), kPushedSpeed + 0.5f);
    g.place("enemy", g.carPos() + Vec3{0.2f, 0.5f, 0});
    ASSERT_TRUE(g.untilContact([&] { return g.car().GetImpactState(); }));
    // The first recovery would lift the speed; only the second push's holds it.
    for (int i = 0; i < 29; ++i) {
        // The first recovery still had about twenty frames to go, so if it were running it would
        // raise the speed within this loop.
        ASSERT_EQ(g.car().GetSpeed(), kPushedSpeed) << "frame " << i << " of the slide";
        g.frames(1);
    }
    // With the 29 frames above this makes 60: 30 of slide and 30 of recovery.
    g.frames(31);
    EXPECT_EQ(g.car().GetSpeed(), 16.5f);
    EXPECT_EQ(RunStats::pushes, 2);
}

TEST(PlayerPush, APushDuringTheStartRampLeavesTheRampRunningAndBothEndAtFullSpeed) {
    TestRace g;
    g.frames(kShortRampFrame + 30 - g.frame());
    g.place("potholes", g.carPos() + Vec3{0.2f, 0, 0});
    ASSERT_TRUE(g.untilContact([&] { return g.car().GetImpactState(); }));
    const long long ramp = kShortRampFrame;
    // The speed the start ramp sets in the current frame, rising evenly over 150 frames: 30 frames
    // in, 16.5 * 31 / 150 is about 3.4.
    auto rampSpeed = [&] { return 16.5f * static_cast<float>(g.frame() - ramp + 1) / 150; };
    // The start ramp goes on setting its speed each frame, over the push's 11.55.
    g.frames(1);
    EXPECT_NEAR(g.car().GetSpeed(), rampSpeed(), 1e-3);
    g.until([&] { return !g.car().GetImpactState(); }, 1);
    // The recovery ramp, started later, has the last word while it runs...
    g.frames(29);
    // The start ramp alone would be well below full speed here, so this value comes from the
    // recovery.
    EXPECT_EQ(g.car().GetSpeed(), 16.5f);
    // ...then the start ramp again, until it ends at full speed too.
    g.frames(2);
    EXPECT_NEAR(g.car().GetSpeed(), rampSpeed(), 1e-3);
    EXPECT_LT(g.car().GetSpeed(), 16.5f);
    // Runs to one frame past the ramp's 150, counted from its own start and not from the push.
    g.frames(ramp + 151 - g.frame());
    EXPECT_EQ(g.car().GetSpeed(), 16.5f);
    EXPECT_EQ(g.sounds("StopEngine"), 0);
}

TEST(PlayerPush, AWallDuringAPushWrecksTheCarWhichIsSetUprightOnlyWhenItComesBack) {
    TestRace g;
    g.toFullSpeed();
    g.place("potholes", g.carPos() + Vec3{0.2f, 0, 0});
    ASSERT_TRUE(g.untilContact([&] { return g.car().GetImpactState(); }));
    // Five frames into a slide of thirty, so most of it is still to come when the wall hits.
    g.frames(5);
    g.place("wall", g.carPos() + Vec3{-0.2f, 0, 0});
    ASSERT_TRUE(g.untilContact([&] { return g.car().GetExplosionState(); }));
    const float x = g.carPos().x;
    // As long as the slide and the recovery would have taken together, yet short of the 2.5 s
    // after which the car returns.
    g.frames(60);
    EXPECT_EQ(g.carPos().x, x) << "the slide ends at its next step";
    // The lean from the push to the left stays on the wreck; only the return sets it to 0.
    EXPECT_FLOAT_EQ(g.car().transform().eulerAngles().z, -30);
    EXPECT_EQ(g.car().GetSpeed(), 0) << "the recovery ramp ends without touching the speed";
    EXPECT_TRUE(g.car().GetImpactState());
    ASSERT_TRUE(g.until([&] { return !g.car().GetExplosionState(); }, 2));
    EXPECT_EQ(g.car().transform().eulerAngles().z, 0);
    EXPECT_EQ(g.carPos(), (Vec3{0, 2, 0}));
}

TEST(PlayerPush, AnEnemyCarStillBeingPushedFromAnEarlierHitIsIgnored) {
    TestRace g;
    g.toFullSpeed();
    // Placed 3 ahead, clear of the car, and moved onto it only once the flag is set; placed there
    // directly, it could count as a fresh hit.
    engine::GameObject& enemy = g.place("enemy", g.carPos() + Vec3{0, 3, 0});
    enemy.GetComponent<EnemyController>()->SetIsImpact(true);
    enemy.transform().setPosition(g.carPos());
    g.frames(10);
    EXPECT_FALSE(g.car().GetImpactState());
    EXPECT_EQ(RunStats::pushes, 0);
    EXPECT_EQ(g.car().GetSpeed(), 16.5f);
    EXPECT_TRUE(enemy.handle());
}

// The slide sets the car's x itself, so a steer during it would show only in
// its last frame; both controls must leave the slide's 0.65 exact.
TEST(PlayerPush, NeitherTouchNorTiltSteersDuringTheSlideButBothDoAfterIt) {
    for (ControlType control : {ControlType::TOUCH, ControlType::TILT}) {
        SCOPED_TRACE(control == ControlType::TOUCH ? "touch" : "tilt");
        TestRace g({.control = control});
        g.toFullSpeed();
        const Vec3 at = g.carPos();
        engine::GameObject& pothole = g.place("potholes", at);
        ASSERT_TRUE(g.untilContact([&] { return g.car().GetImpactState(); }));
        g.world().Destroy(&pothole); // steering back would meet it again
        if (control == ControlType::TOUCH)
            g.touchSide(+1);
        else
            g.tilt(1);
        // The steering input stays held through the whole slide and into the recovery.
        ASSERT_TRUE(g.until([&] { return !g.car().GetImpactState(); }, 1));
        EXPECT_FLOAT_EQ(g.carPos().x, at.x - 0.65f);
        // The same held input now moves the car right, which shows that the slide ignored it and
        // did not lose it.
        g.frames(10);
        EXPECT_GT(g.carPos().x, at.x - 0.65f) << "steering again during the recovery";
    }
}
