// The engine stands in for Box2D's step timer (engine/physics/Physics2D.cpp),
// since the profile it feeds is never read and its clock cost a tenth of a
// headless frame. That holds only while the library calls the timer through
// the dynamic linker; a build of the library that binds it inside itself
// would bring the clock back unseen. The library's own profile tells: it
// reads zero only while our timer is the one running.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

// Linking the engine's physics brings its timer in, as in the game.
#include "engine/physics/Physics2D.h"

namespace {

TEST(BoxProfiler, TheLibraryStepsOnTheEnginesSilentTimer) {
    b2World world({0, 0});
    // A pile of boxes, so a real clock could not read zero over the step.
    b2PolygonShape shape;
    shape.SetAsBox(0.5f, 0.5f);
    for (int i = 0; i < 400; ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = {static_cast<float>(i % 20) * 0.6f, static_cast<float>(i / 20) * 0.6f};
        world.CreateBody(&def)->CreateFixture(&shape, 1);
    }
    for (int step = 0; step < 10; ++step) {
        world.Step(0.02f, 8, 3);
        const b2Profile& p = world.GetProfile();
        ASSERT_EQ(p.step, 0.0f) << "step " << step;
        ASSERT_EQ(p.solve, 0.0f);
    }
    b2Timer own;
    EXPECT_EQ(own.GetMilliseconds(), 0.0f);
}

} // namespace
