/*
 * Checks the coroutine helpers for delayed calls and timed moves by stepping a world with fixed
 * frame times. The routines are started on a host component, and their progress depends on the
 * world's scaled time and on the life of that host's object. Starting a routine already runs its
 * first step, with the delta of the last stepped frame, so the move tests step once before they
 * start one.
 */
#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "game/core/FunctionLibrary.h"
#include "tests/support/Printers.h"

using namespace engine;

namespace {

struct Host : Component {};

struct TimedHelpers : ::testing::Test {
    World w;
    GameObject* obj = nullptr;
    Host* host = nullptr;
    void SetUp() override {
        obj = &w.CreateObject("host");
        host = &obj->AddComponent<Host>();
        w.AwakePending();
    }
    void frames(int n, float dt) {
        for (int i = 0; i < n; ++i)
            w.step(dt);
    }
};

TEST_F(TimedHelpers, CallWithDelayCountsOnlyUnpausedGameTime) {
    int calls = 0;
    double at = -1;
    host->StartCoroutine(FunctionLibrary::CallWithDelay(
        [&] {
            ++calls;
            at = w.time().time;
        },
        2.5f));
    frames(60, 1.0f / 60); // 1 s
    w.time().timeScale = 0;
    frames(600, 1.0f / 60); // 10 s paused
    w.time().timeScale = 1;
    // 60 + 89 = 149 running frames make about 2.483 s, just short of 2.5; the frame after them
    // reaches it. The 600 paused frames add nothing.
    frames(89, 1.0f / 60);
    EXPECT_EQ(calls, 0);
    frames(1, 1.0f / 60);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(at, 2.5, 1e-6);
    frames(300, 1.0f / 60);
    EXPECT_EQ(calls, 1);
}

TEST_F(TimedHelpers, AStoppedOrOrphanedDelayNeverCalls) {
    int calls = 0;
    RoutineHandle h = host->StartCoroutine(FunctionLibrary::CallWithDelay([&] { ++calls; }, 2.5f));
    frames(60, 1.0f / 60);
    h.Stop();
    GameObject& other = w.CreateObject("other");
    Host& h2 = other.AddComponent<Host>();
    w.AwakePending();
    h2.StartCoroutine(FunctionLibrary::CallWithDelay([&] { ++calls; }, 1.0f));
    Destroy(other);
    // 5 s is longer than either delay, so a surviving routine would have called by now.
    frames(300, 1.0f / 60);
    EXPECT_EQ(calls, 0);
}

TEST_F(TimedHelpers, MoveElementByLandsOnItsEndAtStep64AndEndsAt65) {
    GameObject& e = w.CreateObject("element");
    e.transform().setLocalPosition({1, 2, 5});
    e.transform().setLocalEulerAngles({10, 20, 30});
    // A power of two, so the time adds up without rounding: 2 s is exactly 64 steps of 4 / 64 =
    // 1/16 unit, and the end can be compared exactly.
    const float dt = 1.0f / 32;
    w.step(dt); // the first step runs in the frame that starts the routine
    RoutineHandle h = host->StartCoroutine(FunctionLibrary::MoveElementBy(e.transform(), {0, 4}, 2));
    EXPECT_FLOAT_EQ(e.transform().position().y, 2 + 1.0f / 16);
    EXPECT_EQ(e.transform().position().z, 0);
    EXPECT_EQ(e.transform().localEulerAngles(), (Vec3{0, 0, 0}));
    for (int step = 2; step <= 63; ++step) {
        w.step(dt);
        EXPECT_NEAR(e.transform().position().y, 2 + static_cast<float>(step) / 16.0f, 1e-5) << step;
        EXPECT_EQ(e.transform().localEulerAngles(), (Vec3{0, 0, 0}));
        e.transform().setLocalEulerAngles({0, 0, 45}); // held at zero while it moves
    }
    w.step(dt); // step 64
    EXPECT_EQ(e.transform().position().y, 6.0f);
    EXPECT_EQ(e.transform().position().x, 1.0f);
    EXPECT_TRUE(h.running());
    w.step(dt); // step 65 ends it
    EXPECT_FALSE(h.running());
}

TEST_F(TimedHelpers, AFrameLongerThanTheMoveLandsOnTheEndAtOnce) {
    GameObject& e = w.CreateObject("element");
    // A cap of 1 lets the 0.5 s frame through whole. That is twice the move's length, so a step
    // that was not limited would land on (6, -2).
    w.time().maximumDeltaTime = 1;
    w.step(0.5f);
    host->StartCoroutine(FunctionLibrary::MoveElementBy(e.transform(), {3, -1}, 0.25f));
    EXPECT_EQ(e.transform().position(), (Vec3{3, -1, 0}));
}

} // namespace
