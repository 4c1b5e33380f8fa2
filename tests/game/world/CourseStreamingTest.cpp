/*
 * Scrolls the road by hand and checks how a course is expanded, placed, measured and cleared away.
 * Most tests load a course of made-up segments of known height, run the frames up to the race
 * start and then call ScrollStep with a distance in world units, so the expected positions follow
 * by plain arithmetic. The maps list runs from the lowest map to the highest, and NextMapIndex
 * counts the maps placed so far, the first two included. The last tests check what follows from
 * the course distance and the view: the mini map and the flyover.
 */
#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/world/FinishBox.h"
#include "game/world/MapElement.h"
#include "game/world/SuperMan.h"
#include "tests/support/Printers.h"

using namespace worldtest;
using engine::GameObject;

namespace {

// Handed to Load as its templates hook, since the courses refer to their segments by these names.
void AddSegments(HeadlessGame& g) {
    g.world().assets().addTemplate("seg_a", Segment(10));
    g.world().assets().addTemplate("seg_b", Segment(12));
    g.world().assets().addTemplate("seg_16", Segment(16));
}

// A map's position is its lower edge, so Bottom plus Height is its top. The handle must still be
// live.
float Bottom(const engine::Handle<GameObject>& m) {
    return m->transform().position().y;
}
float Height(const engine::Handle<GameObject>& m) {
    return m->GetComponent<MapElement>()->height;
}

// Looks through direct children only and gives null when none carries a finish line.
FinishBox* FinishOn(const GameObject& map) {
    for (engine::Transform* c : map.transform().children())
        if (auto* f = c->gameObject().GetComponent<FinishBox>()) return f;
    return nullptr;
}

// Scrolls by hand, once the race has started (the car still stands then),
// until the course has placed every map.
void PlaceAll(HeadlessGame& g) {
    BackgroundManager& bg = Background(g);
    // The guard ends the loop after 1000 steps if maps stop being placed, so the test fails on its
    // expectations and doesn't hang.
    for (int guard = 0; bg.NextMapIndex() < bg.CourseLength() && guard < 1000; ++guard)
        bg.ScrollStep(1);
}

} // namespace

TEST(CourseStreaming, ExpandsTheCourseAndMeasuresItForTheMiniMap) {
    // The distance runs to the finish line, a tenth of the way up the second-to-last map. Three
    // maps of 10 and two of 12 make 54; less the last map's 12 and nine tenths of the one before,
    // that is 31.2. An entry with count 0 adds no map, but in last place it leaves the sum of 54
    // as it is.
    struct Case {
        std::vector<std::pair<std::string, int>> course;
        int maps;
        float distance;
    } cases[] = {
        {{{"seg_a", 3}, {"seg_b", 2}}, 5, 42 - 0.9f * 12},   // the worked example: 31.2
        {{{"seg_a", 3}, {"seg_b", 2}, {"seg_a", 0}}, 5, 54}, // a last count of 0: the plain sum
        {{{"seg_b", 0}, {"seg_a", 2}}, 2, 10 - 0.9f * 10},
    };
    for (const Case& c : cases) {
        HeadlessGame g({.scene = -1});
        Load(g, {.course = c.course, .templates = AddSegments});
        EXPECT_EQ(Background(g).CourseLength(), c.maps);
        EXPECT_NEAR(Background(g).CourseDistance(), c.distance, 1e-4);
    }
}

TEST(CourseStreaming, StartsWithTwoBareMapsAndPlacesTheRestTouching) {
    HeadlessGame g({.scene = -1});
    Load(g, {.course = {{"seg_a", 3}, {"seg_b", 2}}, .templates = AddSegments});
    BackgroundManager& bg = Background(g);
    ASSERT_EQ(bg.maps().size(), 2u);
    EXPECT_EQ(Bottom(bg.maps()[0]), 0);
    EXPECT_EQ(Bottom(bg.maps()[1]), 10);
    EXPECT_TRUE(RoadObjects(g).empty()) << "the first two maps bring no road object";
    EXPECT_EQ(FinishOn(*bg.maps()[1]), nullptr);

    g.frames(kRaceStartFrame);
    std::vector<float> placedAt;
    std::vector<engine::Handle<GameObject>> seen(bg.maps().begin(), bg.maps().end());
    size_t objects = 0;
    for (int i = 0; i < 200 && bg.NextMapIndex() < bg.CourseLength(); ++i) {
        // Taken before the step, so the two bounds below pin the placing to a single step: a top
        // at 16.5 comes down to 16.0 and brings the next map, while one at 17 has to wait.
        float topBefore = Bottom(bg.maps().back()) + Height(bg.maps().back());
        int before = bg.NextMapIndex();
        bg.ScrollStep(0.5f);
        if (bg.NextMapIndex() == before) continue;
        // Placed in the step in which the highest top came down to the view's top (16).
        EXPECT_LE(topBefore - 0.5f, 16.0f);
        EXPECT_GT(topBefore, 16.0f);
        const auto& fresh = bg.maps().back();
        const auto& below = bg.maps()[bg.maps().size() - 2];
        EXPECT_FLOAT_EQ(Bottom(fresh), Bottom(below) + Height(below)) << "maps touch";
        EXPECT_EQ(RoadObjects(g).size(), ++objects) << "one road object per new map";
    }
    // Shows that the loop ended because all five maps were placed and not because its 200 steps
    // ran out.
    EXPECT_EQ(bg.NextMapIndex(), 5);
}

TEST(CourseStreaming, PutsTheFinishLineTenPercentUpTheSecondToLastMap) {
    HeadlessGame g({.scene = -1});
    Load(g, {.course = {{"seg_a", 3}, {"seg_b", 2}}, .templates = AddSegments});
    g.frames(kRaceStartFrame);
    PlaceAll(g);
    BackgroundManager& bg = Background(g);
    std::vector<FinishBox*> lines;
    for (auto& m : bg.maps())
        if (FinishBox* f = FinishOn(*m)) lines.push_back(f);
    ASSERT_EQ(lines.size(), 1u);
    // Map 3, the first B: the second to last.
    const GameObject& carrier = lines[0]->transform().parent()->gameObject();
    // Two maps are 12 high, so the height alone isn't enough; together with not being the last map
    // it singles out the first of them. The 1.2 below is a tenth of that height.
    EXPECT_EQ(carrier.GetComponent<MapElement>()->height, 12);
    EXPECT_NE(&carrier, &*bg.maps().back());
    EXPECT_NEAR(lines[0]->transform().position().y, carrier.transform().position().y + 1.2f, 1e-4);
}

TEST(CourseStreaming, ShowsNoFinishLineOnCoursesOfThreeMaps) {
    HeadlessGame g({.scene = -1});
    Load(g, {.course = {{"seg_a", 3}}, .templates = AddSegments});
    g.frames(kRaceStartFrame);
    PlaceAll(g);
    EXPECT_TRUE(g.world().FindComponents<FinishBox>().empty());
}

TEST(CourseStreaming, RemovesAMapOnlyOnceItsTopReachesTheViewsBottom) {
    HeadlessGame g({.scene = -1});
    Load(g, {.course = {{"seg_16", 6}}, .templates = AddSegments});
    g.frames(kRaceStartFrame);
    BackgroundManager& bg = Background(g);
    engine::Handle<GameObject> first = bg.maps().front();
    // The steps 15.75 and 0.25 are exact in binary, so the top lands on the edge without a
    // rounding error that could tip the comparison.
    bg.ScrollStep(15.75f); // its top at 0.25: partly on screen
    EXPECT_EQ(bg.maps().front().get(), first.get());
    bg.ScrollStep(0.25f); // exactly at the edge
    EXPECT_NE(bg.maps().front().get(), first.get());
    // The map leaves the list within the step, but its object goes only with the next frame, when
    // the handle turns false.
    g.frames(1);
    EXPECT_FALSE(first) << "destroyed";
}

TEST(CourseStreaming, EndsTheRoadWhenTheCourseRunsOutOfMaps) {
    HeadlessGame g({.scene = -1});
    Load(g, {.course = {{"seg_a", 4}}, .templates = AddSegments});
    g.frames(kRaceStartFrame);
    BackgroundManager& bg = Background(g);
    // The road is 40 long, so the last 60 steps run with nothing left to place or remove.
    for (int i = 0; i < 100; ++i)
        bg.ScrollStep(1);
    EXPECT_EQ(bg.NextMapIndex(), 4);
    EXPECT_TRUE(bg.maps().empty()) << "every map has scrolled away and none came after the last";
}

TEST(CourseStreaming, MovesTheMiniCarAndLaunchesTheFlyoverOnceAt65Percent) {
    HeadlessGame g({.scene = -1});
    Load(g, {.course = {{"seg_16", 10}}, .templates = AddSegments});
    g.frames(kRaceStartFrame);
    BackgroundManager& bg = Background(g);
    Events flyover({"flyover"});
    GameObject* car = g.find("MiniCar");
    float start = g.find("StartFlag")->transform().position().y;
    float span = g.find("FinishFlag")->transform().position().y - start;
    float d = bg.CourseDistance();
    // Ten maps of 16 give a distance of 160 - 16 - 14.4 = 129.6, so this single step scrolls 64.8.
    // The marker moves in proportion between the two flags.
    bg.ScrollStep(0.5f * d);
    EXPECT_NEAR(car->transform().position().y, start + 0.5f * span, 1e-3);
    bg.ScrollStep(0.149f * d); // just short of 65 %
    EXPECT_FALSE(bg.SuperManFlying());
    // The steps add up to 0.5 + 0.149 = 0.649 and now 0.651 of the distance. The further 0.1 after
    // it shows that being past the mark doesn't launch a second flyover.
    bg.ScrollStep(0.002f * d);
    EXPECT_TRUE(bg.SuperManFlying());
    bg.ScrollStep(0.1f * d);
    EXPECT_EQ(flyover.count("flyover"), 1);
    EXPECT_EQ(g.world().FindComponents<SuperMan>().size(), 1u);
}

// The strip spans the view between its clearances; the flags stand at 20 % of
// the view's height and at the strip's top, the car marker on the start flag.
TEST(CourseStreaming, LaysTheMiniMapOutForTheViewOfEachScreenShape) {
    for (int height : {1920, 2520}) {
        SCOPED_TRACE(height);
        HeadlessGame g({.scene = -1, .height = height});
        Load(g, {});
        BackgroundManager& bg = Background(g);
        engine::Camera* cam = engine::Camera::main();
        ASSERT_TRUE(cam && bg.miniMap);
        const float view = 2 * cam->orthographicSize;
        const float camY = cam->transform().position().y;
        // The clearance holds the bottom gap in x and the top gap in y. With a camera at 8, a half
        // height of 8 and gaps of 1 and 2, the strip runs from 1 to 14: size 13, centre 7.5.
        const float low = camY - cam->orthographicSize + bg.miniMapClearance.x;
        const float high = camY + cam->orthographicSize - bg.miniMapClearance.y;
        EXPECT_FLOAT_EQ(bg.miniMap->size.y, high - low);
        EXPECT_FLOAT_EQ(bg.miniMap->transform().position().y, (low + high) / 2);
        const engine::Vec3 start = g.find("StartFlag")->transform().position();
        EXPECT_FLOAT_EQ(start.y, 0.2f * view);
        EXPECT_EQ(g.find("MiniCar")->transform().position(), start);
        EXPECT_FLOAT_EQ(g.find("FinishFlag")->transform().position().y, high);
    }
}
