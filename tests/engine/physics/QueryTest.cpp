// Box queries: the answer at the shapes' skin (Box2D counts polygons as
// touching up to 0.02 apart, corners rounded), and queries that follow field
// writes made after the last query without any move in between; the one-collider
// test against the query.
#include "PhysicsFixture.h"

namespace phys_test {
namespace {

struct SkinCase {
    const char* name;
    Vec2 center, size;
    float angle;
    bool hits;
    // Named in the test output instead of printed as bytes.
    friend void PrintTo(const SkinCase& c, std::ostream* os) { *os << c.name; }
};
class OverlapAtTheSkin : public PhysicsTest, public ::testing::WithParamInterface<SkinCase> {};

TEST_P(OverlapAtTheSkin, MatchesBox2DsRoundedSkin) {
    const SkinCase& c = GetParam();
    GameObject& o = make("block", "wall", {0, 0});
    box(o, {1, 1});
    frames(1);
    EXPECT_EQ(physics.OverlapBox(c.center, c.size, c.angle).size(), c.hits ? 1u : 0u);
}

// The block spans -0.5..0.5 both ways; query boxes are 1 x 1 unless turned.
INSTANTIATE_TEST_SUITE_P(
    Physics, OverlapAtTheSkin,
    ::testing::Values(SkinCase{"Deep", {0.6f, 0}, {1, 1}, 0, true},
                      SkinCase{"FaceGapInsideSkin", {1.015f, 0}, {1, 1}, 0, true},
                      SkinCase{"FaceGapOutsideSkin", {1.03f, 0}, {1, 1}, 0, false},
                      // Corner to corner 0.015 * sqrt 2 = 0.021 apart: the faces say
                      // maybe, the rounded corners say no.
                      SkinCase{"CornerGapOutsideRoundedSkin", {1.015f, 1.015f}, {1, 1}, 0, false},
                      SkinCase{"CornerGapInsideRoundedSkin", {1.008f, 1.008f}, {1, 1}, 0, true},
                      // A diamond's tip 0.015 from the face.
                      SkinCase{"TurnedTipInsideSkin", {0.515f + 0.70711f, 0}, {1, 1}, 45, true},
                      SkinCase{"TurnedTipOutsideSkin", {0.53f + 0.70711f, 0}, {1, 1}, 45, false},
                      SkinCase{"ThinProbeThrough", {0.2f, 0}, {0.02f, 3}, 0, true},
                      SkinCase{"ThinProbeBeside", {0.6f, 0}, {0.02f, 3}, 0, false}),
    ByName());

TEST_F(PhysicsTest, QueriesBetweenMovesSeeFieldWritesAndSwitches) {
    GameObject& a = make("a", "wall", {0, 0});
    auto& ca = box(a, {1, 1});
    GameObject& b = make("b", "wall", {3, 0});
    auto& cb = b.AddComponent<CircleCollider2D>();
    cb.radius = 0.5f;
    frames(1);
    ASSERT_EQ(physics.OverlapBox({0, 0}, {0.2f, 0.2f}).size(), 1u);
    // No transform moved since that query: each write must still be seen.
    ca.enabled = false;
    EXPECT_TRUE(physics.OverlapBox({0, 0}, {0.2f, 0.2f}).empty());
    ca.enabled = true;
    ca.size = {4, 1};
    EXPECT_EQ(physics.OverlapBox({1.8f, 0}, {0.1f, 0.1f}).size(), 1u);
    ca.offset = {0, 5};
    EXPECT_TRUE(physics.OverlapBox({0, 0}, {0.2f, 0.2f}).empty());
    cb.radius = 2;
    EXPECT_EQ(physics.OverlapBox({1.3f, 0}, {0.1f, 0.1f}).size(), 1u);
    QueryFilter solidOnly;
    solidOnly.includeTriggers = false;
    cb.setTrigger(true);
    EXPECT_TRUE(physics.OverlapBox({1.3f, 0}, {0.1f, 0.1f}, 0, solidOnly).empty());
    b.SetActive(false);
    EXPECT_TRUE(physics.OverlapBox({1.3f, 0}, {0.1f, 0.1f}).empty());
}

TEST_F(PhysicsTest, OneColliderTestAgreesWithTheQueryEverywhere) {
    GameObject& wall = make("wall", "wall", {1, 0});
    wall.transform().setLocalEulerAngles({0, 0, 20});
    wall.AddComponent<PolygonCollider2D>().points = {{0, 0}, {3, 0}, {3, 3}, {2, 3},
                                                     {2, 1}, {1, 1}, {1, 3}, {0, 3}};
    GameObject& can = make("can", "petrol", {-2, 1});
    can.AddComponent<CircleCollider2D>().radius = 0.4f;
    GameObject& car = make("car", "enemy", {-1, -2});
    box(car, {0.5f, 1}, true);
    frames(1);
    std::vector<Collider2D*> all{wall.GetComponent<Collider2D>(), can.GetComponent<Collider2D>(),
                                 car.GetComponent<Collider2D>()};
    int hits = 0;
    for (float x = -3.5f; x <= 4.5f; x += 0.0625f)
        for (float y = -3.5f; y <= 4.5f; y += 0.125f)
            for (float angle : {0.0f, 30.0f}) {
                Vec2 size{0.02f, 0.4f};
                auto found = physics.OverlapBox({x, y}, size, angle);
                for (Collider2D* c : all) {
                    bool listed = std::find(found.begin(), found.end(), c) != found.end();
                    ASSERT_EQ(physics.Overlaps(*c, {x, y}, size, angle), listed)
                        << c->gameObject().name() << " at " << x << "," << y << " turned " << angle;
                    hits += listed;
                }
            }
    EXPECT_GT(hits, 500); // the probes did meet the shapes
}

} // namespace
} // namespace phys_test
