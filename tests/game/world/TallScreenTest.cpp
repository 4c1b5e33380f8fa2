// On screens taller than the reference the view grows upwards and the road's
// dangers must still reach the car; at the reference shape the band that
// follows the view gives the very same runs as the fixed one.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/StateHash.h"
#include "engine/core/World.h"
#include "game/HeadlessGame.h"
#include "game/autopilot/Autopilot.h"
#include "game/core/Constant.h"
#include "game/core/PlayingBand.h"
#include "game/core/RunStats.h"
#include "game/core/SaveManager.h"
#include "game/player/PlayerManager.h"
#include "game/world/EnemyManager.h"
#include "game/world/RoadPreview.h"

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

// The first race's starting grid drives off up the road while the player's
// car gets going. At every shape a grid car that drives past the top of what
// the reference view keeps leaves for good: none comes back down the screen.
TEST(TallScreen, StartingGridCarsThatDriveOffStayGone) {
    for (Shape shape : {Shape{1080, 1920}, Shape{1080, 2400}, Shape{600, 1800}}) {
        HeadlessGame g({.scene = 1, .seed = 3, .width = shape.width, .height = shape.height});
        std::vector<engine::Handle<engine::GameObject>> grid;
        for (engine::GameObject* o : g.world().FindAllWithTag("enemy"))
            if (o->name().starts_with("CarDemo")) grid.push_back(o->handle());
        ASSERT_EQ(grid.size(), 7u);
        std::vector<float> top(grid.size(), -100), last(grid.size(), -100);
        for (int f = 0; f < 60 * 20; ++f) {
            g.frames(1);
            for (size_t i = 0; i < grid.size(); ++i)
                if (grid[i]) {
                    last[i] = grid[i]->transform().position().y;
                    top[i] = std::max(top[i], last[i]);
                }
        }
        int upwards = 0;
        for (size_t i = 0; i < grid.size(); ++i) {
            SCOPED_TRACE(testing::Message()
                         << "grid car " << i << " at " << shape.width << "x" << shape.height);
            EXPECT_FALSE(grid[i]);
            // Gone within a frame's drive of its highest point, not after a
            // way back down.
            EXPECT_GT(last[i], top[i] - 0.5f);
            upwards += last[i] > Constant::ENEMY_MAX_Y_TO_REMOVE - 1;
        }
        EXPECT_GE(upwards, 5) << shape.width << "x" << shape.height;
    }
}

// What one race brings onto the road the reference view shows (height 16 and
// below) from the moment the car is up to full speed until it first crashes
// or bumps a car: each object with the frame it gets there and its place then.
// Over the whole first minute: whether what the view shows early pops up or is
// lost there.
struct Arrival {
    std::string name;
    uint64_t frame;
    float x, y;
};
struct Stretch {
    std::vector<Arrival> arrivals;
    uint64_t crashFrame = 0;
    bool poppedUp = false; // a car or fuel can first seen inside the view
    int lostAhead = 0;     // gone while still only shown early
};

Stretch RaceWithoutSteering(Shape shape, uint64_t seed) {
    HeadlessGame g({.scene = 1, .seed = seed, .width = shape.width, .height = shape.height});
    engine::GameObject* spawner = g.world().Find("EnemyManager");
    const PlayerManager* car = g.world().Find("Player")->GetComponent<PlayerManager>();
    const float referenceTop = 16;
    const float viewTop = PlayingBand::MaxY() - Constant::ENEMY_MAX_Y_TO_REMOVE + referenceTop;
    Stretch s;
    // Handles, not addresses: a new object may take the place of one gone.
    std::vector<engine::Handle<engine::GameObject>> seen, arrived;
    bool fullSpeed = false;
    std::vector<std::pair<engine::Handle<engine::GameObject>, float>> ahead;
    bool stretch = true;
    while (g.world().time().frameCount < 60 * 60) {
        g.frames(1);
        if (stretch && (RunStats::crashes > 0 || RunStats::pushes > 0)) {
            stretch = false;
            s.crashFrame = g.world().time().frameCount;
        }
        fullSpeed = fullSpeed || car->GetSpeed() >= Constant::CAR_MAX_SPEED;
        for (auto& [o, y] : ahead)
            if (!o && y > Constant::ENEMY_MIN_Y_TO_REMOVE && y < PlayingBand::MaxY() - 1) ++s.lostAhead;
        ahead.clear();
        for (engine::Transform* child : spawner->transform().children()) {
            engine::GameObject& o = child->gameObject();
            const engine::Vec3 p = child->position();
            if (RoadPreview::Left(o) > 0) ahead.emplace_back(o.handle(), p.y);
            if (std::find(seen.begin(), seen.end(), o.handle()) == seen.end()) {
                seen.push_back(o.handle());
                const bool onRoad = o.CompareTag("hole") || o.CompareTag("potholes");
                if (seen.size() > 7 && !onRoad && p.y < viewTop - 0.5f) s.poppedUp = true;
            }
            if (!stretch || !fullSpeed || RoadPreview::Left(o) > 0 || p.y > referenceTop ||
                std::find(arrived.begin(), arrived.end(), o.handle()) != arrived.end())
                continue;
            arrived.push_back(o.handle());
            s.arrivals.push_back({o.name(), g.world().time().frameCount, p.x, p.y});
        }
    }
    return s;
}

// A taller view shows the traffic ahead earlier, at its own top edge, but
// brings it onto the reference view's road where and when the reference view
// does: the same objects in the same places, and the car that never steers
// meets its first danger at the same moment.
TEST(TallScreen, TrafficReachesTheCarAsAtTheReferenceShape) {
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u}) {
        const Stretch reference = RaceWithoutSteering({1080, 1920}, seed);
        for (Shape shape : {Shape{600, 1800}, Shape{1080, 2520}}) {
            SCOPED_TRACE(testing::Message() << shape.width << "x" << shape.height << " seed " << seed);
            const Stretch tall = RaceWithoutSteering(shape, seed);
            EXPECT_FALSE(tall.poppedUp);
            EXPECT_EQ(tall.lostAhead, 0);
            EXPECT_NEAR(static_cast<double>(tall.crashFrame), static_cast<double>(reference.crashFrame), 3);
            // One may come on in the frame the stretch ends.
            const size_t n = std::min(tall.arrivals.size(), reference.arrivals.size());
            EXPECT_LE(std::max(tall.arrivals.size(), reference.arrivals.size()) - n, 1u);
            for (size_t i = 0; i < n; ++i) {
                const Arrival &a = reference.arrivals[i], &b = tall.arrivals[i];
                EXPECT_EQ(a.name, b.name) << "object " << i;
                EXPECT_NEAR(a.x, b.x, 1e-3f) << "object " << i;
                EXPECT_NEAR(static_cast<double>(a.frame), static_cast<double>(b.frame), 2) << "object " << i;
                EXPECT_NEAR(a.y, b.y, 0.5f) << "object " << i;
            }
        }
    }
}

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
