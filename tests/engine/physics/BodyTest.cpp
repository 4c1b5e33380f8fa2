/*
 * Runs 2D rigid bodies and colliders in a small world and compares the resulting transforms,
 * overlap queries and contact records with positions worked out in advance. Tests build objects
 * with the fixture's helpers, advance them with frames(), then read poses from the transforms or
 * ask the physics object about points, rays and boxes. Two tables feed parameterized tests, one
 * for body types and one for collider shapes. The last test builds its components from JSON
 * through BuildScene and checks them without stepping.
 */
#include "PhysicsFixture.h"

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "tests/support/EngineSeams.h"
#include "tests/support/Printers.h"

namespace phys_test {
namespace {

struct PoseCase {
    const char* name;
    Rigidbody2D::BodyType type;
    bool freezeRotation;
    float wantAngle;
    // Named in the test output instead of printed as bytes.
    friend void PrintTo(const PoseCase& c, std::ostream* os) { *os << c.name; }
};
class BodyPose : public PhysicsTest, public ::testing::WithParamInterface<PoseCase> {};

TEST_P(BodyPose, MovingBodiesWriteTheirPoseBack) {
    const PoseCase& pc = GetParam();
    GameObject& o = make("o", "", {1, 2});
    o.transform().setLocalPosition({1, 2, 7});
    box(o, {1, 1});
    Rigidbody2D& rb = body(o, pc.type);
    rb.velocity = {3, 0};
    rb.angularVelocity = 90;
    // Drag would slow the spin and leave the angle short of the 90 degrees expected after one
    // second.
    rb.angularDrag = 0;
    rb.freezeRotation = pc.freezeRotation;
    frames(60); // one second: 50 fixed steps
    Vec3 p = o.transform().position();
    // 3 units a second give x = 4. One of the 50 fixed steps covers 0.06 units and 1.8 degrees, so
    // the tolerances here and on the angle allow for about one step more or less.
    EXPECT_NEAR(p.x, 1 + 3, 0.07f);
    EXPECT_NEAR(p.y, 2, 1e-4f);
    EXPECT_EQ(p.z, 7); // depth is not physics' business
    EXPECT_NEAR(o.transform().eulerAngles().z, pc.wantAngle, 2.0f);
    EXPECT_NEAR(rb.velocity.x, 3, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Physics, BodyPose,
                         ::testing::Values(PoseCase{"Dynamic", Rigidbody2D::BodyType::Dynamic, false, 90},
                                           PoseCase{"DynamicFrozen", Rigidbody2D::BodyType::Dynamic, true, 0},
                                           PoseCase{"Kinematic", Rigidbody2D::BodyType::Kinematic, false,
                                                    90}),
                         ByName());

TEST_F(PhysicsTest, StaticBodiesAndPlainCollidersStayWhereCodePutsThem) {
    GameObject& a = make("a", "", {0, 0});
    box(a, {1, 1});
    body(a, Rigidbody2D::BodyType::Static).velocity = {5, 0};
    GameObject& b = make("b", "", {4, 0});
    box(b, {1, 1});
    frames(20);
    EXPECT_EQ(a.transform().position(), (Vec3{0, 0, 0}));
    // Without a body the collider is moved by its transform, and the query must find it at the new
    // place.
    b.transform().setPosition({4, 3, 0});
    frames(2);
    EXPECT_EQ(b.transform().position(), (Vec3{4, 3, 0}));
    EXPECT_EQ(physics.OverlapPoint({4, 3}), b.GetComponent<Collider2D>());
}

TEST_F(PhysicsTest, ColliderOnAChildRidesItsParentsBody) {
    GameObject& car = make("car", "", {0, 0});
    Rigidbody2D& rb = body(car, Rigidbody2D::BodyType::Dynamic);
    rb.freezeRotation = true;
    rb.velocity = {0, 2};
    // The bumper has no body of its own, so its shape joins the car's and the body count stays 1.
    GameObject& bumper = make("bumper", "", {0, 1}, &car.transform());
    box(bumper, {0.5f, 0.5f});
    frames(60);
    EXPECT_EQ(physics.bodyCount(), 1);
    // The bumper starts at y = 1 and rides 2 units a second for one second. The point queries show
    // that the shape moved too and left nothing behind at y = 1.
    EXPECT_NEAR(bumper.transform().position().y, 3, 0.05f);
    EXPECT_NE(physics.OverlapPoint({0, 3}), nullptr);
    EXPECT_EQ(physics.OverlapPoint({0, 1}), nullptr);
}

// Outlines in the object's space, checked by points in world space.
struct ShapeCase {
    const char* name;
    Vec3 position, euler, scale;
    std::vector<Vec2> polygon; // empty: a 2x1 box with offset (1, 0)
    std::vector<Vec2> inside, outside;
    // Named in the test output instead of printed as bytes.
    friend void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }
};
class ColliderPlacement : public PhysicsTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ColliderPlacement, FollowsPositionRotationScaleAndOutline) {
    const ShapeCase& sc = GetParam();
    GameObject& o = make("o", "", {0, 0});
    o.transform().setLocalPosition(sc.position);
    o.transform().setLocalEulerAngles(sc.euler);
    o.transform().setLocalScale(sc.scale);
    if (sc.polygon.empty()) {
        // Centred at (1, 0), the box covers x 0 to 2 and y -0.5 to 0.5 before the transform.
        // Turned by 90 degrees it covers y 0 to 2; scaled by (2, 3) it covers x 0 to 4 and y -1.5
        // to 1.5, so the offset is scaled as well.
        box(o, {2, 1}).offset = {1, 0};
    } else {
        o.AddComponent<PolygonCollider2D>().points = sc.polygon;
    }
    frames(1);
    for (Vec2 p : sc.inside)
        EXPECT_NE(physics.OverlapPoint(p), nullptr) << p.x << "," << p.y;
    for (Vec2 p : sc.outside)
        EXPECT_EQ(physics.OverlapPoint(p), nullptr) << p.x << "," << p.y;
}

// The notch between x 1 and 2 above y = 1 is outside, which a convex hull of the points would get
// wrong.
const std::vector<Vec2> kUShape{{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
const std::vector<Vec2> kClockwiseDecagon = [] {
    std::vector<Vec2> v;
    for (int i = 0; i < 10; ++i) {
        // The negative angle makes the order clockwise. The middle of an edge is cos(18 degrees) =
        // 0.951 from the centre, so (0, -0.9) is inside, while (1.05, 0) lies beyond the corner at
        // radius 1.
        float a = static_cast<float>(-i * 36) * kDegToRad;
        v.push_back({std::cos(a), std::sin(a)});
    }
    return v;
}();

INSTANTIATE_TEST_SUITE_P(
    Physics, ColliderPlacement,
    ::testing::Values(
        ShapeCase{
            "OffsetBox", {5, 0, 0}, {}, {1, 1, 1}, {}, {{5.1f, 0}, {6.9f, 0.4f}}, {{4.9f, 0}, {7.1f, 0}}},
        ShapeCase{"RotatedBox", {0, 0, 0}, {0, 0, 90}, {1, 1, 1}, {}, {{0, 1.9f}}, {{1.5f, 0}, {0, -0.2f}}},
        ShapeCase{"ScaledBox", {0, 0, 0}, {}, {2, 3, 1}, {}, {{3.9f, 1.4f}}, {{4.1f, 0}, {1, 1.6f}}},
        ShapeCase{"ConcaveOutline",
                  {0, 0, 0},
                  {},
                  {1, 1, 1},
                  kUShape,
                  {{0.5f, 2.5f}, {2.5f, 2.5f}, {1.5f, 0.5f}},
                  {{1.5f, 2}, {1.5f, 2.9f}}},
        ShapeCase{"ManySidedClockwise",
                  {0, 0, 0},
                  {},
                  {1, 1, 1},
                  kClockwiseDecagon,
                  {{0, 0}, {0.9f, 0}, {0, -0.9f}},
                  {{1.05f, 0}, {0.8f, 0.8f}}}),
    ByName());

TEST_F(PhysicsTest, DegenerateShapesTouchNothingAndDoNotBreakTheWorld) {
    GameObject& a = make("a", "", {0, 0});
    // A zero width here and three points on one line below enclose no area, so neither can touch
    // c's trigger.
    box(a, {0, 1});
    GameObject& b = make("b", "", {0, 0});
    b.AddComponent<PolygonCollider2D>().points = {{0, 0}, {1, 1}, {2, 2}};
    GameObject& c = make("c", "", {0, 0});
    box(c, {1, 1}, true);
    std::vector<std::string> lines;
    testsupport::EngineSeams seams;
    seams.log([&](std::string_view l) { lines.emplace_back(l); });
    frames(3);
    EXPECT_TRUE(rec(c).hits.empty());
    ASSERT_EQ(lines.size(), 2u); // once each, not every step
    EXPECT_NE(lines[0].find("'a'"), std::string::npos);
    EXPECT_NE(lines[1].find("'b'"), std::string::npos);
    // Fixing the shape at run time makes it real.
    a.GetComponent<BoxCollider2D>()->size = {1, 1};
    frames(2);
    EXPECT_EQ(rec(c).count("trigger"), 1);
}

TEST_F(PhysicsTest, QueriesFindCollidersAsCodeLeftThem) {
    GameObject& car = make("car", "player", {0, 0});
    box(car, {1, 1}, true);
    GameObject& near = make("near", "enemy", {0, 3});
    box(near, {1, 1});
    GameObject& far = make("far", "wall", {0, 6});
    box(far, {1, 1});
    frames(1);

    RaycastHit hit = physics.Raycast({0, 0}, {0, 1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit.collider->gameObject(), &near); // the ray starts inside the car
    // near spans y 2.5 to 3.5, so the ray meets its lower edge and the normal points back down.
    // The ray of length 2 below stops short of it.
    EXPECT_NEAR(hit.point.y, 2.5f, 0.02f);
    EXPECT_NEAR(hit.distance, 2.5f, 0.02f);
    EXPECT_NEAR(hit.normal.y, -1, 1e-3f);
    EXPECT_FALSE(physics.Raycast({0, 0}, {0, 1}, 2));
    QueryFilter skipNear;
    skipNear.ignore = &near;
    EXPECT_EQ(&physics.Raycast({0, 0}, {0, 1}, 10, skipNear).collider->gameObject(), &far);

    EXPECT_EQ(physics.OverlapPoint({0.2f, 0.2f}), car.GetComponent<Collider2D>());
    QueryFilter solidOnly;
    solidOnly.includeTriggers = false;
    EXPECT_EQ(physics.OverlapPoint({0.2f, 0.2f}, solidOnly), nullptr);

    // The size is full width and height: x -0.5 to 0.5 and y -0.5 to 6.5 reach all three, or two
    // once the car's trigger is filtered out.
    EXPECT_EQ(physics.OverlapBox({0, 3}, {1, 7}).size(), 3u);
    EXPECT_EQ(physics.OverlapBox({0, 3}, {1, 7}, 0, solidOnly).size(), 2u);
    EXPECT_EQ(physics.OverlapBox({3, 3}, {1, 7}).size(), 0u);
    // Tilted, the box runs along the line x + y = 4 and reaches 0.71 to either side in that sum.
    // near has a corner at (0.5, 3.5), sum 4; far's closest corner has 5 and the car's has 1.
    EXPECT_EQ(physics.OverlapBox({1, 3}, {1, 7}, 45).size(), 1u); // the tilted box reaches only 'near'

    // Moves made since the last step count.
    near.transform().setPosition({5, 3, 0});
    // No step ran after the move, so the query itself has to take up the new transform first; the
    // ray then passes on to far.
    EXPECT_EQ(&physics.Raycast({0, 0}, {0, 1}, 10).collider->gameObject(), &far);
}

TEST_F(PhysicsTest, ComponentsAndBodyTypesLoadFromData) {
    Json scene = Json::parse(R"({"objects": [
        {"name": "car", "tag": "player", "position": [0, 0, 0], "components": [
            {"type": "Rigidbody2D", "bodyType": "Kinematic", "freezeRotation": true, "mass": 2, "gravityScale": 0},
            {"type": "PolygonCollider2D", "isTrigger": true, "points": [[-0.5, -0.5], [0.5, -0.5], [0, 0.5]]}]},
        {"name": "enemy", "tag": "enemy", "position": [0, 0.2, 0], "components": [
            {"type": "Rigidbody2D", "bodyType": 0, "velocity": [1, 0]},
            {"type": "BoxCollider2D", "size": [0.5, 0.5], "offset": [0, 0.1]}]},
        {"name": "pothole", "tag": "potholes", "position": [0, 0, 0], "components": [
            {"type": "CircleCollider2D", "radius": 0.25, "isTrigger": true, "enabled": false}]}
    ]})");
    BuildScene(world, scene, "test.json");
    auto* carBody = world.Find("car")->GetComponent<Rigidbody2D>();
    // bodyType can be given by name, as for the car, or by number, as for the enemy.
    EXPECT_EQ(carBody->bodyType, Rigidbody2D::BodyType::Kinematic);
    EXPECT_TRUE(carBody->freezeRotation);
    EXPECT_EQ(carBody->mass, 2);
    EXPECT_EQ(world.Find("car")->GetComponent<PolygonCollider2D>()->points.size(), 3u);
    auto* enemyBox = world.Find("enemy")->GetComponent<BoxCollider2D>();
    EXPECT_EQ(enemyBox->size, (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(enemyBox->offset, (Vec2{0, 0.1f}));
    EXPECT_EQ(world.Find("enemy")->GetComponent<Rigidbody2D>()->velocity, (Vec2{1, 0}));
    auto* hole = world.Find("pothole")->GetComponent<CircleCollider2D>();
    EXPECT_EQ(hole->radius, 0.25f);
    EXPECT_FALSE(hole->enabled);
    EXPECT_TRUE(hole->isTrigger);

    // A misspelled field, an unknown body type name and the body type number 3 must each stop the
    // load with a LoadError.
    for (const char* bad : {R"({"type": "BoxCollider2D", "sise": [1, 1]})",
                            R"({"type": "Rigidbody2D", "bodyType": "floating"})",
                            R"({"type": "Rigidbody2D", "bodyType": 3})"}) {
        Json s = Json::parse(R"({"objects": [{"name": "x", "components": []}]})");
        s["objects"][0]["components"].push_back(Json::parse(bad));
        EXPECT_THROW(BuildScene(world, s, "bad.json"), LoadError) << bad;
    }
}

} // namespace
} // namespace phys_test
