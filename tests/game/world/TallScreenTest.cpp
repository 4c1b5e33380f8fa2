// On screens taller than the reference the view grows upwards and the road's
// dangers must still reach the car; at the reference shape the band that
// follows the view gives the very same runs as the fixed one.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/StateHash.h"
#include "engine/core/World.h"
#include "game/HeadlessGame.h"
#include "game/autopilot/Autopilot.h"
#include "game/core/PlayingBand.h"
#include "game/core/RunStats.h"
#include "game/core/SaveManager.h"

namespace {

struct RaceRun {
    std::vector<uint64_t> courseHashes;
    int score = 0, crashes = 0, pushes = 0, won = 0;
    uint64_t frames = 0;
    bool operator==(const RaceRun&) const = default;
};

// From the menu, the autopilot at `level`, until `courses` have ended or the
// game time runs out.
RaceRun Play(int width, int height, uint64_t seed, int level, bool steer, int courses, double seconds) {
    HeadlessGame g({.scene = 0, .seed = seed, .width = width, .height = height});
    engine::GameObject& pilot = g.world().CreateObject("Autopilot");
    pilot.AddComponent<Autopilot>(Autopilot::Options{.steer = steer, .level = level});
    g.world().KeepAcrossLoads(&pilot);
    RaceRun r;
    int played = 0;
    g.until(
        [&] {
            if (RunStats::CoursesPlayed() != played) {
                played = RunStats::CoursesPlayed();
                r.courseHashes.push_back(engine::WorldStateHash(g.world(), g.world().Find("Autopilot")));
            }
            return played >= courses;
        },
        seconds);
    r.score = SaveManager::score;
    r.crashes = RunStats::crashes;
    r.pushes = RunStats::pushes;
    r.won = RunStats::coursesWon;
    r.frames = g.world().time().frameCount;
    return r;
}

struct Shape {
    int width, height;
    friend void PrintTo(const Shape& s, std::ostream* os) { *os << s.width << "x" << s.height; }
};

class TallScreen : public ::testing::TestWithParam<Shape> {};

TEST_P(TallScreen, ACarThatNeverSteersWinsNoCourse) {
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u})
        for (int level : {0, 1}) {
            RaceRun r = Play(GetParam().width, GetParam().height, seed, level, false, 100, 150);
            EXPECT_EQ(r.won, 0) << "seed " << seed << " level " << level;
        }
}

INSTANTIATE_TEST_SUITE_P(Shapes, TallScreen, ::testing::Values(Shape{1080, 2400}, Shape{600, 1800}),
                         [](const auto& i) {
                             return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
                         });

TEST(TallScreen, AtTheReferenceShapeTheBandThatFollowsTheViewChangesNothing) {
    for (uint64_t seed : {1u, 2u, 3u, 4u}) {
        const int level = static_cast<int>(seed % 2);
        PlayingBand::followsView = false;
        RaceRun fixed = Play(1080, 1920, seed, level, true, 2, 400);
        PlayingBand::followsView = true;
        RaceRun following = Play(1080, 1920, seed, level, true, 2, 400);
        ASSERT_EQ(fixed.courseHashes.size(), 2u) << "seed " << seed;
        EXPECT_TRUE(fixed == following) << "seed " << seed;
    }
}

} // namespace
