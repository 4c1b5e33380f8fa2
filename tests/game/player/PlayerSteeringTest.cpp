/*
 * Measures how far the car moves sideways under touch, tilt, keys, a pad and a motion sensor. The
 * expected distances come from two rates at full speed, 2.8 units a second under touch and 15
 * units a second per g under tilt, both scaled by the car's speed over 16.5. Input enters through
 * the fixture's touch and tilt calls or through DesktopInput, which turns keys, sticks and sensor
 * readings into the same two kinds of steering. A race is therefore brought to full speed before
 * its rates are measured, except where the test is about the speed itself.
 */
#include <functional>

#include "RaceFixture.h"
#include "engine/ui/UiSystem.h"

namespace {
// The length of one frame in seconds, which turns a rate per second into the movement of a single
// frame.
constexpr float kFrame = 1.0f / 60;

// How far the car moves sideways over `frames` frames of the given input.
float Drift(TestRace& g, const std::function<void()>& input, int frames) {
    // The input is set once and stays held for all the frames. Touch and tilt are both cleared
    // afterwards, whichever was used, so the next case on the same race starts from rest. A
    // negative result is a move to the left.
    float x0 = g.carPos().x;
    input();
    g.frames(frames);
    g.release();
    g.tilt(0);
    return g.carPos().x - x0;
}
} // namespace

TEST(PlayerSteering, TouchMovesTheCarTowardsTheTouchedHalfAtASpeedThatFollowsTheCars) {
    TestRace g;
    g.toFullSpeed();
    struct Case {
        const char* what;
        std::vector<float> xs;
        float expected; // in one second at full speed
    } cases[] = {
        {"right half", {900}, 2.8f},
        {"left half", {100}, -2.8f},
        {"exactly the middle steers right", {540}, 2.8f},
        {"just left of the middle", {539.5f}, -2.8f},
        {"only the first finger counts", {100, 900}, -2.8f},
        {"only the first finger counts, the other way", {900, 100}, 2.8f},
    };
    // The cases share one race. Each pair steers one way and then back, so the car ends where it
    // began.
    for (auto& c : cases)
        EXPECT_NEAR(Drift(
                        g, [&] { g.touch(c.xs); }, 60),
                    c.expected, 1e-3)
            << c.what;
    // Compared exactly, without a tolerance: with no input not even a small drift is allowed.
    EXPECT_EQ(Drift(
                  g, [] {}, 30),
              0)
        << "no finger, no steering";
}

TEST(PlayerSteering, EachFramesSteeringFollowsTheSpeedSoHalfSpeedHalvesItAndAStandingCarDoesNotSteer) {
    struct Case {
        ControlType control;
        // The tilt rate belongs to the 0.5 g used below: 0.5 times 15 is 7.5.
        float fullRate; // units per second at full speed
    } cases[] = {{ControlType::TOUCH, 2.8f}, {ControlType::TILT, 7.5f}};
    for (auto c : cases) {
        TestRace g({.control = c.control});
        auto steer = [&] {
            if (c.control == ControlType::TOUCH)
                g.touchSide(+1);
            else
                g.tilt(0.5f);
        };
        // Racing but still standing, before the ramp.
        g.frames(kRaceStartFrame + 10 - g.frame());
        // The race must be running here, or the zero drift would come from the race's state and
        // not from the car's speed.
        ASSERT_TRUE(g.race().GetGameState());
        EXPECT_EQ(Drift(g, steer, 30), 0) << "standing";

        // Along the start ramp each frame steers with the speed the previous frame left.
        g.frames(kShortRampFrame - g.frame());
        // Set once before the ramp and held through all 150 frames of the loop.
        steer();
        bool sawHalf = false;
        for (int i = 0; i < 150; ++i) {
            // Read before the frame runs, because that frame steers with this speed. The ramp adds
            // 0.11 a frame, so reading it afterwards would put the touch distance off by about
            // 0.0003, far beyond the tolerance of 0.00001.
            float speed = g.car().GetSpeed();
            float x0 = g.carPos().x;
            g.frames(1);
            ASSERT_NEAR(g.carPos().x - x0, kFrame * c.fullRate * speed / 16.5f, 1e-5) << "at speed " << speed;
            // The ramp's steps of 0.11 reach 8.25 at the 75th. Its neighbours, 8.14 and 8.36, lie
            // outside the window, so only that frame is taken.
            if (std::abs(speed - 8.25f) < 0.06f) {
                sawHalf = true;
                EXPECT_NEAR((g.carPos().x - x0) / kFrame, c.fullRate / 2, 0.02f) << "half speed, per second";
            }
        }
        // Fails if no frame came near half speed, in which case the check inside the loop would
        // have been skipped unnoticed.
        EXPECT_TRUE(sawHalf);
    }
}

// A reading of 10 g has a squared length of 100 and counts in full, giving 150 units a second. One
// of 11 g has 121, over the limit, and is cut to a length of 1, giving 15.
TEST(PlayerSteering, TiltMovesFifteenUnitsPerGAndSecondAndCutsOnlyReadingsBeyondASquaredLengthOf120) {
    TestRace g({.control = ControlType::TILT});
    g.toFullSpeed();
    struct Case {
        float gx;
        float perSecond;
    } cases[] = {
        {0.5f, 7.5f}, {-0.5f, -7.5f}, {1, 15}, {10, 150}, {-10, -150}, {11, 15}, {-11, -15}, {0, 0},
    };
    // Six frames are 0.1 s, so a tenth of the rate per second is expected.
    for (auto c : cases)
        EXPECT_NEAR(Drift(
                        g, [&] { g.tilt(c.gx); }, 6),
                    c.perSecond * 0.1f, 1e-3)
            << c.gx << " g";
    // Touches mean nothing under tilt control.
    EXPECT_EQ(Drift(
                  g, [&] { g.touchSide(+1); }, 10),
              0);
}

// The race ended under a car still at full speed (a standing car would not
// steer anyway): only the race's state keeps it from steering.
TEST(PlayerSteering, NothingSteersWhileTheRaceIsNotRunning) {
    for (ControlType control : {ControlType::TOUCH, ControlType::TILT}) {
        SCOPED_TRACE(control == ControlType::TOUCH ? "touch" : "tilt");
        TestRace g({.control = control});
        g.toFullSpeed();
        // Called directly: running out of fuel would first slow the car to 0, and a standing car
        // does not steer in any case.
        g.race().GameOver();
        ASSERT_EQ(g.car().GetSpeed(), 16.5f);
        auto steer = [&] { control == ControlType::TOUCH ? g.touchSide(-1) : g.tilt(-1); };
        EXPECT_EQ(Drift(g, steer, 30), 0);
    }
}

// The keys through the desktop's own bindings, as a keyboard player uses them.
using Key = engine::DesktopInput::Key;

TEST(PlayerSteering, KeysOnlySteerDuringTheRaceAndThePausePanelTakesTheFirstEnter) {
    TestRace g;
    g.toFullSpeed();
    for (auto [key, way] :
         {std::pair{Key::Left, -1.0f}, {Key::A, -1.0f}, {Key::Right, 1.0f}, {Key::D, 1.0f}}) {
        float x0 = g.carPos().x;
        g.key(key, true);
        g.frames(30);
        g.key(key, false);
        // The frame after the release must add nothing: the 30 held frames alone give 0.5 s times
        // 2.8, which is 1.4.
        g.frames(1);
        EXPECT_NEAR(g.carPos().x - x0, way * 1.4f, 1e-3);
    }
    // The arrow keys must not focus a button while they steer, or the Enter below would press it.
    EXPECT_EQ(g.engine().ui().focused(), nullptr) << "steering moved the focus";
    g.pressKey(Key::Enter);
    g.frames(2);
    EXPECT_FALSE(g.shown("PausePanel")) << "Enter pressed a button of the race";
    EXPECT_EQ(g.world().time().timeScale, 1);

    g.pressKey(Key::Escape);
    g.frames(1);
    ASSERT_TRUE(g.shown("PausePanel"));
    g.pressKey(Key::Enter); // its default: resume
    g.frames(1);
    EXPECT_FALSE(g.shown("PausePanel"));
    EXPECT_EQ(g.world().time().timeScale, 1);
}

// Runs with and without a pad, since a connected pad must not change what the keys do. Under tilt
// a key does not jump to its full value but moves there evenly over 0.3 s, and back the same way
// on release.
TEST(PlayerSteering, TheArrowKeysTiltSmoothlyWhateverElseIsConnected) {
    using engine::DesktopInput;
    for (bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "a pad connected" : "nothing connected");
        TestRace g({.control = ControlType::TILT});
        g.engine().desktopInput().padConnected(pad);
        g.toFullSpeed();
        const float full = DesktopInput::kKeyTilt;
        const int ramp = 18; // 0.3 s of frames
        float x0 = g.carPos().x;
        g.key(Key::Right, true);
        g.frames(ramp);
        EXPECT_NEAR(g.engine().input().acceleration().x, full, 1e-4) << "full tilt in 0.3 s";
        float x1 = g.carPos().x;
        // The tilt grows by 1/18 of full each frame. The 18 frames add up to (18 + 1) / 2, or 9.5
        // frames' worth of full tilt, where a jump would give 18.
        EXPECT_NEAR(x1 - x0, full * 15 * (ramp + 1) / 2.0f / 60, 0.02f) << "a ramp, not a jump";
        g.frames(60);
        EXPECT_NEAR(g.carPos().x - x1, full * 15, 1e-3) << "one second at full tilt";
        g.key(Key::Right, false);
        g.frames(ramp);
        EXPECT_NEAR(g.engine().input().acceleration().x, 0, 1e-4) << "and back in 0.3 s";
        // Read only after the tilt is back at 0, as the car still drifts right while it falls.
        float x2 = g.carPos().x;
        g.key(Key::A, true);
        g.frames(ramp + 30);
        g.key(Key::A, false);
        g.frames(ramp);
        EXPECT_LT(g.carPos().x, x2 - 1) << "A tilts the other way";
    }
}

// Accelerometers read the force holding the device up: with its right edge
// lowered x is negative, and held upright y is positive. Lowering the right
// edge steers right; a platform reporting every axis the other way shows it
// by y, and is read the other way round.
TEST(PlayerSteering, ASensorReadingSteersTowardsTheLoweredEdgeOnEitherPlatformSign) {
    TestRace g({.control = ControlType::TILT});
    g.toFullSpeed();
    auto& d = g.engine().desktopInput();
    // The order of the cases matters. A reading with y at 0 does not show the platform's sign, so
    // it is read with the sign of the case before it: the first flat case follows upright
    // readings, the second follows reversed ones.
    struct Case {
        const char* what;
        engine::Vec3 reading; // in g
        float perSecond;      // the car's sideways speed it gives
    } cases[] = {
        {"upright, right edge lowered", {-0.2f, 0.98f, 0}, 3},
        {"upright, left edge lowered", {0.2f, 0.98f, 0}, -3},
        {"upright and level", {0, 1, 0}, 0},
        {"half lying back, right edge lowered", {-0.3f, 0.6f, 0.74f}, 4.5f},
        {"flat on its back keeps the sign last seen", {-0.1f, 0, 1}, 1.5f},
        {"reversed platform, upright, right edge lowered", {0.2f, -0.98f, 0}, 3},
        {"reversed platform, left edge lowered", {-0.2f, -0.98f, 0}, -3},
        {"reversed platform flat keeps its sign", {0.1f, 0, -1}, 1.5f},
        {"upright again: the usual sign", {-0.2f, 0.98f, 0}, 3},
    };
    for (const Case& c : cases) {
        float x0 = g.carPos().x;
        d.motion(c.reading);
        g.frames(6);
        // Six frames are 0.1 s, hence the factor of 10. A reading counts in full from the first
        // frame, with no ramp as the keys have: -0.2 g gives 3 units a second at once.
        EXPECT_NEAR((g.carPos().x - x0) * 10, c.perSecond, 1e-3) << c.what;
    }
}

TEST(PlayerSteering, UnderTouchAPadsStickAndDpadHoldTheScreensHalvesAsTheKeysDo) {
    using engine::DesktopInput;
    using Pad = DesktopInput::PadButton;
    TestRace g;
    g.engine().desktopInput().padConnected(true);
    g.toFullSpeed();
    auto& d = g.engine().desktopInput();
    struct Case {
        const char* what;
        // Called with true to hold the input and with false to let it go.
        std::function<void(bool)> hold;
        float perSecond;
    } cases[] = {
        {"stick full right", [&](bool on) { d.padStick(on ? 1 : 0); }, 2.8f},
        {"stick full left", [&](bool on) { d.padStick(on ? -1 : 0); }, -2.8f},
        {"stick past the half", [&](bool on) { d.padStick(on ? 0.6f : 0); }, 2.8f},
        {"stick short of the half", [&](bool on) { d.padStick(on ? 0.4f : 0); }, 0},
        {"d-pad right", [&](bool on) { d.padButton(Pad::DpadRight, on); }, 2.8f},
        {"d-pad left", [&](bool on) { d.padButton(Pad::DpadLeft, on); }, -2.8f},
        {"arrow key beside the pad", [&](bool on) { g.key(Key::Left, on); }, -2.8f},
    };
    // Under touch the stick works as a switch and not in proportion: at 0.6 it already steers at
    // the full 2.8, at 0.4 not at all.
    for (const Case& c : cases) {
        float x0 = g.carPos().x;
        c.hold(true);
        g.frames(60);
        c.hold(false);
        g.frames(1);
        // The tolerance is just over one frame of steering, 2.8 / 60 or about 0.047, so a press or
        // release that counts one frame early or late still passes.
        EXPECT_NEAR(g.carPos().x - x0, c.perSecond, 0.05f) << c.what;
    }
}

TEST(PlayerSteering, UnderTiltTheStickRestsInADeadZoneAndTiltsAtMostAsFarAsTheKeys) {
    using engine::DesktopInput;
    TestRace g({.control = ControlType::TILT});
    g.engine().desktopInput().padConnected(true);
    g.toFullSpeed();
    auto& d = g.engine().desktopInput();
    struct Case {
        float stick;
        float tilt; // g
    } cases[] = {{0.1f, 0}, {-0.15f, 0}, {1, 0.25f}, {-1, -0.25f}, {0.575f, 0.125f}, {-0.575f, -0.125f}};
    // The tilt grows evenly from 0 at a stick of 0.15 to 0.25 g at 1. For 0.575 that is (0.575 -
    // 0.15) / 0.85, half the way, so 0.125 g.
    for (const Case& c : cases) {
        float x0 = g.carPos().x;
        d.padStick(c.stick);
        g.frames(6);
        EXPECT_NEAR(g.engine().input().acceleration().x, c.tilt, 1e-4) << c.stick;
        EXPECT_NEAR((g.carPos().x - x0) * 10, c.tilt * 15, 1e-3) << c.stick;
    }
    d.padStick(0);
}

// From a standing start of the input, how long each way of steering takes to
// cross the road (4.5 units, wall to wall).
TEST(PlayerSteering, StickKeysAndTouchCrossTheRoadInComparableTimes) {
    using engine::DesktopInput;
    struct Case {
        const char* what;
        ControlType control;
        std::function<void(TestRace&, bool)> hold;
    } cases[] = {
        {"touch", ControlType::TOUCH, [](TestRace& g, bool on) { on ? g.touchSide(1) : g.release(); }},
        {"pad under touch", ControlType::TOUCH,
         [](TestRace& g, bool on) { g.engine().desktopInput().padStick(on ? 1 : 0); }},
        {"keys under tilt", ControlType::TILT, [](TestRace& g, bool on) { g.key(Key::Right, on); }},
        {"pad under tilt", ControlType::TILT,
         [](TestRace& g, bool on) { g.engine().desktopInput().padStick(on ? 1 : 0); }},
    };
    // Zero means not measured yet. The first case fills it and becomes the measure for the others,
    // so touch has to stay first in the table.
    float touchSeconds = 0;
    for (const Case& c : cases) {
        TestRace g({.control = c.control});
        g.engine().desktopInput().padConnected(true);
        g.toFullSpeed();
        float x0 = g.carPos().x;
        c.hold(g, true);
        // Counting starts with the input, so the keys' 0.3 s ramp is part of their time. The limit
        // of 600 frames, 10 s, ends the loop if the car never gets across.
        int frames = 0;
        // The car is kept clear of the walls here: only its own sideways motion counts.
        while (g.carPos().x - x0 < 4.5f && frames < 600) {
            g.frames(1);
            ++frames;
        }
        c.hold(g, false);
        float seconds = static_cast<float>(frames) / 60;
        std::printf("crossing the road by %s: %.2f s\n", c.what, static_cast<double>(seconds));
        if (touchSeconds == 0) touchSeconds = seconds;
        // Touch needs 4.5 / 2.8, about 1.6 s, so the other ways must take roughly 1.1 to 2.4 s. A
        // stick at full tilt moves 0.25 times 15, or 3.75 units a second, and takes 1.2 s.
        EXPECT_GT(seconds, touchSeconds / 1.5f) << c.what;
        EXPECT_LT(seconds, touchSeconds * 1.5f) << c.what;
    }
}
