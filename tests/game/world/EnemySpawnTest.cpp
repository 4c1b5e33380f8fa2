/*
 * Checks what the spawner puts on the road: which object comes next, how far across and how high
 * it is placed, and which swerve distance a car gets. With builds a setup around the plain
 * templates of AddObjects, and Load starts the game with it. Spawn then asks for one object at a
 * given map position and returns the last entry of the road list, so positions can be read before
 * a frame moves anything. Many values are random, so the tests check ranges, or a relation between
 * two results, over repeated spawns.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "WorldFixture.h"
#include "engine/physics/CircleCollider2D.h"
#include "game/world/EnemyController.h"
#include "tests/support/Printers.h"

using namespace worldtest;
using engine::GameObject;
using engine::Json;
using engine::Vec3;

namespace {

// Plain road objects, named so that the order they come out in shows.
void AddObjects(HeadlessGame& g) {
    auto add = [&](const char* name, const char* tag, Json components) {
        g.world().assets().addTemplate(name, {{"name", name}, {"tag", tag}, {"components", components}});
    };
    // The cars and the truck have no collider of their own here, so tests can stack many of them
    // without crashes changing the list. The potholes and the hole differ in collider type.
    add("t_car1", "enemy", Json::array({{{"type", "EnemyController"}}}));
    add("t_car2", "enemy", Json::array({{{"type", "EnemyController"}}}));
    add("t_truck", "truck", Json::array({{{"type", "EnemyController"}, {"isTruck", true}}}));
    add("t_pothole", "potholes",
        Json::array(
            {{{"type", "CircleCollider2D"}, {"radius", 0.26}, {"isTrigger", true}}, {{"type", "Movement"}}}));
    add("t_hole", "hole", Json::array({{{"type", "BoxCollider2D"}}, {{"type", "Movement"}}}));
}

Setup With(std::vector<std::pair<std::string, int>> enemies, int courseIndex = 0,
           engine::Vec2 range = {-1.5f, 1.5f}) {
    // All four courses get the same range, so a test that is not about ranges need not care which
    // course it runs on. Only the first level's list is filled in.
    return {.courseIndex = courseIndex,
            .enemies = std::move(enemies),
            .ranges = {range, range, range, range},
            .templates = AddObjects};
}

GameObject* Newest(HeadlessGame& g) {
    // Relies on the road list being in order of creation. The list must not be empty, since back()
    // on an empty vector is undefined.
    return RoadObjects(g).back();
}

GameObject* Spawn(HeadlessGame& g, Vec3 mapPos) {
    Enemies(g).SpawnEnemy(mapPos);
    return Newest(g);
}

} // namespace

TEST(EnemySpawn, HandsOutTheListInOrderAndCyclesThroughIt) {
    HeadlessGame g({.scene = -1});
    // The counts are repeats: t_car1 twice, then t_car2 once. The pothole has count 0 and is
    // passed over, so the fourth call is already back at t_car1.
    Load(g, With({{"t_car1", 2}, {"t_car2", 1}, {"t_pothole", 0}}));
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i)
        names.push_back(Spawn(g, {0, 16.0f * static_cast<float>(i), 0})->name());
    EXPECT_EQ(names, (std::vector<std::string>{"t_car1", "t_car1", "t_car2", "t_car1"}));
}

// Each level has its own lists and each course its own range, all different
// here. Any stored level but 0 is the second, as the menu shows it.
TEST(EnemySpawn, TakesTheListOfItsLevelAndTheRangeOfItsCourse) {
    // The ranges do not overlap, so an x drawn from another course's range fails the check. The
    // map is at x 0, which makes the object's x the random offset itself.
    const std::vector<engine::Vec2> ranges = {{-1.0f, -0.9f}, {0.2f, 0.3f}, {0.6f, 0.7f}, {1.5f, 1.6f}};
    for (int level : {0, 1, 2})
        for (int course : {0, 1, 2, 3}) {
            SCOPED_TRACE("level " + std::to_string(level) + " course " + std::to_string(course));
            HeadlessGame g({.scene = -1});
            worldtest::Setup s = With({{"t_car1", 1}}, course);
            s.level = level;
            s.enemiesLevel2 = {{"t_car2", 1}};
            s.ranges = ranges;
            Load(g, s);
            GameObject* o = Spawn(g, {0, 16, 0});
            EXPECT_EQ(o->name(), level == 0 ? "t_car1" : "t_car2");
            const float x = o->transform().position().x;
            const engine::Vec2 r = ranges[static_cast<size_t>(course)];
            EXPECT_GE(x, r.x);
            EXPECT_LE(x, r.y);
        }
}

TEST(EnemySpawn, PlacesTheFirstObjectOnAnEmptyRoadAtTheMapsBottomEdge) {
    HeadlessGame g({.scene = -1});
    Load(g, With({{"t_car1", 1}}));
    GameObject* o = Spawn(g, {0.5f, 16, 0});
    EXPECT_EQ(o->transform().position().y, 16);
    float r = o->transform().position().x - 0.5f;
    EXPECT_GE(r, -1.5f);
    EXPECT_LE(r, 1.5f);
}

TEST(EnemySpawn, KeepsARandomGapAboveTheHighestObject) {
    struct Case {
        const char* below;
        int courseIndex;
        float lo, hi;
    } cases[] = {
        {"t_car1", 0, 1.25f, 4},
        {"t_truck", 1, 2.5f, 4},
        {"t_car1", 3, 2.25f, 4},
        {"t_truck", 2, 4, 4.5f}, // 2 x 2.25 is above the upper bound: the range turns round
    };
    // The least gap is 1.25 on course indices 0 and 1 and 2.25 on 2 and 3, doubled above a truck.
    // A truck on index 1 thus gives 2 x 1.25 = 2.5, while on index 2 it gives 4.5, more than the
    // usual upper bound of 4.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.below) + " on course index " + std::to_string(c.courseIndex));
        HeadlessGame g({.scene = -1});
        Load(g, With({{c.below, 1}, {"t_car2", 1}}, c.courseIndex));
        for (int i = 0; i < 20; ++i) {
            GameObject* first = Spawn(g, {0, 10, 0});
            float top = first->transform().position().y;
            GameObject* next = Spawn(g, {0, 1, 0}); // the map is lower: the gap decides
            float gap = next->transform().position().y - top;
            EXPECT_GE(gap, c.lo);
            EXPECT_LE(gap, c.hi);
            // The road is emptied so that the next round's first object again stands at the map's
            // edge. Each round uses up both list entries, so the next one starts with the object
            // under test again.
            for (GameObject* o : RoadObjects(g))
                engine::Destroy(o);
            g.frames(1);
        }
    }
}

TEST(EnemySpawn, PutsPotholesAndHolesTenAboveTheHighestObject) {
    HeadlessGame g({.scene = -1});
    Load(g, With({{"t_hole", 1}, {"t_car1", 1}, {"t_pothole", 1}}));
    EXPECT_EQ(Spawn(g, {0, 16, 0})->transform().position().y, -90) << "nothing on the road: -100 + 10";
    g.frames(1); // it removes itself far below the view
    EXPECT_TRUE(RoadObjects(g).empty());
    Enemies(g).SpawnEnemy({0, 16, 0});
    GameObject* car = Newest(g);
    ASSERT_EQ(car->name(), "t_car1");
    GameObject* pothole = Spawn(g, {0, 30, 0});
    // The map's edge plays no part here: the car stands at 16, so the pothole comes out at 26
    // although the map is at 30.
    EXPECT_EQ(pothole->transform().position().y, car->transform().position().y + 10);
}

TEST(EnemySpawn, WorksOutTheSwerveFromTheSideTheCarIsPlacedOn) {
    HeadlessGame g({.scene = -1});
    Load(g, With({{"t_car1", 1}}, 0, {-1.5f, 1.5f}));
    int left = 0, right = 0;
    for (int i = 0; i < 40; ++i) {
        GameObject* car = Spawn(g, {0.25f, 16.0f + 5.0f * static_cast<float>(i), 0});
        float r = car->transform().position().x - 0.25f;
        float offset = car->GetComponent<EnemyController>()->MoveDistance();
        // Cars on the left cross to the right and the other way round, a little
        // further the further out they start: r = 0.7 gives -1.7, r = -0.7 gives 1.7.
        float expected = r < 0 ? 1.5f - r / 3.5f : -1.5f - r / 3.5f;
        // The tolerance is for rounding, as r is won back by subtracting the map's x from a float
        // position.
        EXPECT_NEAR(offset, expected, 1e-5) << "r = " << r;
        (r < 0 ? left : right)++;
    }
    // Guards the loop above: if the draws all fell on one side, only one half of the formula would
    // have been tested.
    EXPECT_GT(left, 5);
    EXPECT_GT(right, 5);
}

TEST(EnemySpawn, UsesOnlyTheTwoEndsOfTheRangeOnCourseIndexTwo) {
    HeadlessGame g({.scene = -1});
    Load(g, With({{"t_car1", 1}}, 2, {-1.5f, 1.5f}));
    int seen[2] = {0, 0};
    for (int i = 0; i < 30; ++i) {
        GameObject* car = Spawn(g, {0, 16.0f + 5.0f * static_cast<float>(i), 0});
        float x = car->transform().position().x;
        float offset = car->GetComponent<EnemyController>()->MoveDistance();
        ASSERT_TRUE(x == -1.5f || x == 1.5f) << x;
        // The swerve is the full width of the range: a car at -1.5 gets 3 and would end at 1.5, on
        // the other end.
        EXPECT_EQ(offset, x < 0 ? 3.0f : -3.0f);
        ++seen[x > 0];
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

TEST(EnemySpawn, DisablesOnlyThePotholesBelowTheViewsTopEdge) {
    HeadlessGame g({.scene = -1});
    Load(g, With({{"t_car1", 1}, {"t_pothole", 3}, {"t_hole", 1}}));
    Spawn(g, {0, 0, 0});                   // a car at 0
    GameObject* low = Spawn(g, {0, 0, 0}); // 10
    Spawn(g, {0, 0, 0});                   // the car is no longer highest: 20
    GameObject* high = Newest(g);
    GameObject* atTop = Spawn(g, {0, 0, 0}); // 30 ... moved below to the edge itself
    // Puts the pothole exactly on the view's top edge, 16, to pin down the comparison: 10 is below
    // and gets disabled, 16 itself is not. The hole at 5 is lower still and keeps its collider.
    atTop->transform().setPosition({0, 16, 0});
    GameObject* hole = Spawn(g, {0, 0, 0});
    hole->transform().setPosition({0, 5, 0});
    Enemies(g).DisablePotholesInScreen();
    EXPECT_FALSE(low->GetComponent<engine::CircleCollider2D>()->enabled);
    EXPECT_TRUE(high->GetComponent<engine::CircleCollider2D>()->enabled) << "above the view";
    EXPECT_TRUE(atTop->GetComponent<engine::CircleCollider2D>()->enabled) << "exactly at the top edge";
    EXPECT_TRUE(hole->GetComponent<engine::Collider2D>()->enabled);
}

TEST(EnemySpawn, LinesUpTheStartingGridOnTheFirstRaceOnly) {
    for (bool first : {true, false}) {
        HeadlessGame g({.scene = -1});
        Load(g, {.firstPlay = first});
        std::vector<GameObject*> grid = RoadObjects(g);
        if (!first) {
            EXPECT_TRUE(grid.empty());
            continue;
        }
        // An assertion rather than an expectation, because the loop below indexes seven entries.
        ASSERT_EQ(grid.size(), 7u);
        Vec3 car = PlayerManager::Instance->transform().position();
        for (int i = 0; i < 7; ++i) {
            Vec3 p = grid[static_cast<size_t>(i)]->transform().position();
            EXPECT_FLOAT_EQ(p.x, i % 2 == 0 ? car.x + 0.85f : car.x);
            EXPECT_FLOAT_EQ(p.y, car.y + 0.7f * static_cast<float>(i + 1));
            EXPECT_EQ(grid[static_cast<size_t>(i)]->GetComponent<EnemyController>()->MoveDistance(), 1);
        }
        int before = SaveManager::score;
        g.frames(1);
        // With the player at y 2 the first grid car stands at 2.7 and the second at 3.4, so just
        // one of the seven is below 3 and the score rises by a single 50.
        EXPECT_EQ(SaveManager::score - before, 50) << "the first grid car starts below 3 and scores at once";
    }
}
