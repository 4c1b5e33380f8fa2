/*
 * Checks which contact events two overlapping objects hear and how solid contacts move a dynamic
 * body. A test builds its objects with the fixture's helpers, runs frames of 1/60 s, then reads
 * the recorded hits, the positions, or both. Objects are brought together by a Mover, by a body's
 * velocity or by a direct setPosition, or they overlap from the start. Many expected positions are
 * worked out from unit boxes, which touch when their centres are 1 apart, so sizes, speeds and
 * frame counts have to be changed together.
 */
#include "PhysicsFixture.h"
#include "tests/support/Printers.h"

namespace phys_test {
namespace {

enum class Shape { Box, Circle, Polygon };
// None adds no Rigidbody2D at all, so the object takes part through its collider alone.
enum class Body { None, Kinematic, Dynamic };

struct TriggerCase {
    const char* name;
    Shape carShape;
    Body carBody;
    bool roadScrolls; // the wall moves through its parent instead of the car moving
    // Named in the test output instead of printed as bytes.
    friend void PrintTo(const TriggerCase& c, std::ostream* os) { *os << c.name; }
};

class TriggerContact : public PhysicsTest, public ::testing::WithParamInterface<TriggerCase> {};

// Car and wall start 3 apart and close at 6 units a second, which is 0.1 a frame. Each shape
// reaches 0.5 to the right of its centre, so the first touch comes after about 2 units, whichever
// shape is used.
TEST_P(TriggerContact, ReachesBothSidesOnceWithTheOthersTagAndAPointInTheOverlap) {
    const TriggerCase& tc = GetParam();
    GameObject& car = make("car", "player", {0, 0});
    switch (tc.carShape) {
    case Shape::Box:
        box(car, {1, 1}, true);
        break;
    case Shape::Circle: {
        auto& c = car.AddComponent<CircleCollider2D>();
        c.radius = 0.5f;
        c.isTrigger = true;
        break;
    }
    case Shape::Polygon: {
        auto& c = car.AddComponent<PolygonCollider2D>();
        c.points = {{-0.5f, -0.5f}, {0.5f, -0.3f}, {0.5f, 0.3f}, {-0.5f, 0.5f}};
        c.isTrigger = true;
        break;
    }
    }
    // Body::None matches neither line. The wall has no body either, so those cases expect the
    // event from two bare colliders.
    if (tc.carBody == Body::Kinematic) body(car, Rigidbody2D::BodyType::Kinematic);
    if (tc.carBody == Body::Dynamic) body(car, Rigidbody2D::BodyType::Dynamic);

    GameObject& segment = world.CreateObject("segment");
    // The wall's position is local to the segment. In the scrolling case only the segment gets a
    // Mover: the wall goes from 3 to about -1 while its own local position stays as it is.
    GameObject& wall = make("wall", "wall", {3, 0}, &segment.transform());
    box(wall, {1, 1});
    (tc.roadScrolls ? segment : car).AddComponent<Mover>().velocity = {tc.roadScrolls ? -6.0f : 6.0f, 0, 0};

    frames(40); // 4 units of relative travel: into the wall and still inside it

    for (GameObject* side : {&car, &wall}) {
        const auto& hits = rec(*side).hits;
        // The overlap lasts for many frames but must be told once. Being an ASSERT, it also ends
        // the test before hits[0] could be read from an empty vector.
        ASSERT_EQ(hits.size(), 1u) << side->name();
        EXPECT_EQ(hits[0].kind, "trigger");
        GameObject* other = side == &car ? &wall : &car;
        EXPECT_EQ(hits[0].other, other);
        EXPECT_EQ(hits[0].otherTag, other->tag());
        ASSERT_FALSE(hits[0].contacts.empty());
    }
    // The point lies where the two met: between the car's and the wall's centres then.
    float carX = rec(car).hits[0].at.x, wallX = rec(wall).hits[0].at.x;
    // These are the positions noted at the event, not the final ones. Overlap starts at a gap of
    // 1.0 and a frame closes 0.1, so the event is due near 0.9 to 1.0; the lower bound leaves one
    // more frame of room.
    EXPECT_GT(wallX - carX, 0.8f);
    EXPECT_LT(wallX - carX, 1.0f);
    for (GameObject* side : {&car, &wall}) {
        Vec2 p = rec(*side).hits[0].contacts[0];
        EXPECT_GT(p.x, carX);
        EXPECT_LT(p.x, wallX);
        EXPECT_NEAR(p.y, 0, 0.5f);
    }
}

// ByName turns the first field into the test's name, so names must be unique within the suite and
// hold only characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(
    Physics, TriggerContact,
    ::testing::Values(TriggerCase{"PolygonMovedByCode", Shape::Polygon, Body::None, false},
                      TriggerCase{"BoxMovedByCode", Shape::Box, Body::None, false},
                      TriggerCase{"CircleOnKinematicBody", Shape::Circle, Body::Kinematic, false},
                      TriggerCase{"BoxOnDynamicBody", Shape::Box, Body::Dynamic, false},
                      TriggerCase{"WallScrollsWithItsParent", Shape::Polygon, Body::None, true}),
    ByName());

// Walks one solid contact through its whole life: apart, pushed together by hand, resolved by the
// solver, then pulled apart again.
TEST_F(PhysicsTest, SolidContactEntersStaysAndExitsOnBothSides) {
    GameObject& enemy = make("enemy", "enemy", {0, 0});
    box(enemy, {1, 1});
    // With rotation frozen the box stays square to the wall, so its resting place can be told from
    // the half widths alone.
    body(enemy, Rigidbody2D::BodyType::Dynamic).freezeRotation = true;
    GameObject& wall = make("wall", "wall", {3, 0});
    box(wall, {1, 1});
    frames(3);
    EXPECT_TRUE(rec(enemy).hits.empty());

    enemy.transform().setPosition({2.2f, 0, 0}); // 0.3 deep into the wall
    frames(1);
    ASSERT_EQ(rec(enemy).hits.size(), 1u);
    const auto& enter = rec(enemy).hits[0];
    EXPECT_EQ(enter.kind, "enter");
    EXPECT_EQ(enter.otherTag, "wall");
    EXPECT_GT(enter.normal.x, 0.9f); // towards the wall
    ASSERT_FALSE(enter.contacts.empty());
    // The enemy's right face is at 2.2 + 0.5 = 2.7 and the wall's left face at 3 - 0.5 = 2.5.
    // Contact points belong between them, with 0.1 to spare on either side.
    for (Vec2 p : enter.contacts) {
        EXPECT_GE(p.x, 2.4f);
        EXPECT_LE(p.x, 2.8f);
    }
    ASSERT_EQ(rec(wall).hits.size(), 1u);
    EXPECT_EQ(rec(wall).hits[0].otherTag, "enemy");
    // The normal is given from the listener's own side, so the same contact has the opposite sign
    // here.
    EXPECT_LT(rec(wall).hits[0].normal.x, -0.9f);

    frames(10);
    // The wall does not give way; the enemy is put back outside it.
    EXPECT_EQ(wall.transform().position().x, 3.0f);
    // 3 - 0.5 - 0.5 = 2.0 is where the two faces just meet.
    EXPECT_NEAR(enemy.transform().position().x, 2.0f, 0.05f);
    EXPECT_GT(rec(enemy).count("stay"), 3);

    // Two units clear of the wall, so the contact has to end on both sides.
    enemy.transform().setPosition({0, 0, 0});
    frames(3);
    // kinds() folds a run of equal events into one, so this holds for any number of stays.
    std::vector<std::string> want{"enter", "stay", "exit"};
    EXPECT_EQ(rec(enemy).kinds(), want);
    EXPECT_EQ(rec(wall).kinds(), want);
}

struct PushCase {
    const char* name;
    Body carBody;
    // Named in the test output instead of printed as bytes.
    friend void PrintTo(const PushCase& c, std::ostream* os) { *os << c.name; }
};
class SolidCar : public PhysicsTest, public ::testing::WithParamInterface<PushCase> {};

// The car has no dynamic body, so its Mover alone decides where it is; only the enemy can give
// way.
TEST_P(SolidCar, MovedByCodePushesADynamicEnemyOutOfItsWay) {
    GameObject& car = make("car", "player", {0, 0});
    box(car, {1, 1});
    if (GetParam().carBody == Body::Kinematic) body(car, Rigidbody2D::BodyType::Kinematic);
    car.AddComponent<Mover>().velocity = {6, 0, 0};
    GameObject& enemy = make("enemy", "enemy", {2, 0});
    box(enemy, {1, 1});
    body(enemy, Rigidbody2D::BodyType::Dynamic).freezeRotation = true;

    frames(45); // the car travels 4.5 units
    float carX = car.transform().position().x;
    EXPECT_NEAR(carX, 4.5f, 0.11f); // physics does not hold back what code moves
    // Faces that just touch would put the enemy at carX + 1. The bound accepts up to 0.4 of
    // overlap, because the car is moved into the enemy anew in every frame.
    EXPECT_GT(enemy.transform().position().x, carX + 0.6f);
    // at() throws on an empty list, which GoogleTest reports as a failure, where [] would be
    // undefined.
    EXPECT_EQ(rec(enemy).hits.at(0).kind, "enter");
    EXPECT_EQ(rec(enemy).hits.at(0).otherTag, "player");
    EXPECT_EQ(rec(car).hits.at(0).otherTag, "enemy");
}

INSTANTIATE_TEST_SUITE_P(Physics, SolidCar,
                         ::testing::Values(PushCase{"WithoutBody", Body::None},
                                           PushCase{"OnKinematicBody", Body::Kinematic}),
                         ByName());

TEST_F(PhysicsTest, TwoSolidsMovedByCodeReportTheirContactButDoNotPushEachOther) {
    GameObject& a = make("a", "enemy", {0, 0});
    box(a, {1, 1});
    body(a, Rigidbody2D::BodyType::Kinematic);
    a.AddComponent<Mover>().velocity = {6, 0, 0};
    GameObject& b = make("b", "wall", {2, 0});
    box(b, {1, 1});

    // 20 frames of 0.1 bring a from 0 to about 2, right on top of b, so a push would have had
    // every chance to show.
    frames(20);
    EXPECT_EQ(rec(a).count("enter"), 1);
    EXPECT_EQ(rec(b).count("enter"), 1);
    EXPECT_EQ(rec(b).hits.at(0).otherTag, "enemy");
    // Compared without tolerance: b must not have been moved at all.
    EXPECT_EQ(b.transform().position().x, 2.0f);
    EXPECT_NEAR(a.transform().position().x, 2.0f, 0.11f);
}

// Car and enemy overlap by half a box throughout the trigger phases, so only the trigger flag
// decides whether the enemy is pushed.
TEST_F(PhysicsTest, TriggerSwitchedToSolidStartsPushingAndBackToTriggerLetsGo) {
    GameObject& car = make("car", "player", {0, 0});
    BoxCollider2D& carCollider = box(car, {1, 1}, true);
    GameObject& enemy = make("enemy", "enemy", {0.5f, 0});
    box(enemy, {1, 1});
    body(enemy, Rigidbody2D::BodyType::Dynamic).freezeRotation = true;

    frames(10);
    EXPECT_EQ(rec(enemy).kinds(), std::vector<std::string>{"trigger"});
    EXPECT_EQ(enemy.transform().position().x, 0.5f); // a trigger pushes nothing

    carCollider.setTrigger(false);
    frames(30);
    // Index 1 also shows that the ten trigger frames gave a single hit, which kinds() above would
    // have hidden.
    EXPECT_EQ(rec(enemy).hits.at(1).kind, "enter");
    // The enemy is pushed from 0.5 towards 1.0, where the faces meet; 0.95 allows for a small
    // remaining overlap.
    EXPECT_GT(enemy.transform().position().x, 0.95f);
    EXPECT_EQ(car.transform().position().x, 0.0f);

    // Speed left over from the push would carry the enemy away from 0.5 once nothing holds it, and
    // the exact comparison at the end would fail.
    enemy.GetComponent<Rigidbody2D>()->velocity = {};
    enemy.transform().setPosition({0.5f, 0, 0});
    carCollider.setTrigger(true);
    frames(5);
    // The switch back ends the solid contact with an exit and then counts as a new trigger
    // contact, although the two overlap all the while.
    EXPECT_EQ(rec(enemy).kinds(), (std::vector<std::string>{"trigger", "enter", "stay", "exit", "trigger"}));
    EXPECT_EQ(enemy.transform().position().x, 0.5f);
}

TEST_F(PhysicsTest, ADynamicBodyPassesThroughATriggerAndIsStoppedOnceItIsSolid) {
    // Both runs share one world. 90 frames at 5 units a second make 7.5 units of free flight, well
    // past the wall, while a solid wall stops the ball at 3 - 0.5 - 0.5 = 2.
    auto run = [&](bool trigger) {
        GameObject& wall = make("wall", "wall", {3, 0});
        box(wall, {1, 4}, trigger);
        GameObject& ball = make("ball", "ball", {0, 0});
        ball.AddComponent<CircleCollider2D>().radius = 0.5f;
        body(ball, Rigidbody2D::BodyType::Dynamic).velocity = {5, 0};
        frames(90);
        float x = ball.transform().position().x;
        // x is read before this, since the ball must not be used once destroyed. The extra frame
        // lets the removal take effect before the next run puts its own wall and ball in the same
        // places.
        Destroy(wall);
        Destroy(ball);
        frames(1);
        return x;
    };
    EXPECT_GT(run(true), 6.0f);
    EXPECT_LT(run(false), 2.0f + 0.05f);
}

// Covers a collider's own switch on either side, the object's switch, and a switched-off parent
// whose child is itself left active.
enum class Off { CarCollider, CarObject, WallCollider, WallParent };
struct OffCase {
    const char* name;
    Off what;
    // Named in the test output instead of printed as bytes.
    friend void PrintTo(const OffCase& c, std::ostream* os) { *os << c.name; }
};
class SwitchedOff : public PhysicsTest, public ::testing::WithParamInterface<OffCase> {};

// Car and wall overlap from the start, so the switch is the only thing that can keep them silent.
TEST_P(SwitchedOff, ColliderHearsNothingUntilSwitchedBackOn) {
    GameObject& car = make("car", "player", {0, 0});
    BoxCollider2D& carCollider = box(car, {1, 1}, true);
    GameObject& segment = world.CreateObject("segment");
    GameObject& wall = make("wall", "wall", {0.5f, 0}, &segment.transform());
    BoxCollider2D& wallCollider = box(wall, {1, 1});
    auto set = [&](bool on) {
        switch (GetParam().what) {
        case Off::CarCollider:
            carCollider.enabled = on;
            break;
        case Off::CarObject:
            car.SetActive(on);
            break;
        case Off::WallCollider:
            wallCollider.enabled = on;
            break;
        case Off::WallParent:
            segment.SetActive(on);
            break;
        }
    };
    set(false);
    // The switch was thrown before the first frame, so not even an early event may have slipped
    // through.
    frames(10);
    EXPECT_TRUE(rec(car).hits.empty());
    EXPECT_TRUE(rec(wall).hits.empty());

    set(true);
    frames(3);
    EXPECT_EQ(rec(car).kinds(), std::vector<std::string>{"trigger"});
    EXPECT_EQ(rec(wall).kinds(), std::vector<std::string>{"trigger"});
    // kinds() would show two triggers in a row as one, so the raw number of hits is checked as
    // well.
    EXPECT_EQ(rec(car).hits.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Physics, SwitchedOff,
                         ::testing::Values(OffCase{"CarCollider", Off::CarCollider},
                                           OffCase{"CarObject", Off::CarObject},
                                           OffCase{"WallCollider", Off::WallCollider},
                                           OffCase{"WallParent", Off::WallParent}),
                         ByName());

enum class End { DisableEnemyCollider, HideWall, DestroyWall, DestroyWallInItsHandler };
struct EndCase {
    const char* name;
    End how;
    // Named in the test output instead of printed as bytes.
    friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
};
class ContactEnd : public PhysicsTest, public ::testing::WithParamInterface<EndCase> {};

// Destroys its own object the moment it is touched.
struct SelfDestruct : Component {
    // Calls Destroy from inside the contact's own callback, while the other side is still owed an
    // exit for this object.
    void OnCollisionEnter2D(const Collision&) override { Destroy(gameObject()); }
};

// However the contact is cut short, the enemy must hear exactly one exit, and hear it last.
TEST_P(ContactEnd, EndsATouchingContactWithAnExitAndNothingAfter) {
    GameObject& enemy = make("enemy", "enemy", {0, 0});
    BoxCollider2D& enemyCollider = box(enemy, {1, 1});
    body(enemy, Rigidbody2D::BodyType::Dynamic).freezeRotation = true;
    // Centres 0.9 apart overlap by 0.1, so the contact begins without any movement.
    GameObject& wall = make("wall", "wall", {0.9f, 0});
    box(wall, {1, 1});
    End how = GetParam().how;
    if (how == End::DestroyWallInItsHandler) wall.AddComponent<SelfDestruct>();
    frames(5);
    ASSERT_EQ(rec(enemy).hits.at(0).kind, "enter");

    switch (how) {
    case End::DisableEnemyCollider:
        enemyCollider.enabled = false;
        break;
    case End::HideWall:
        wall.SetActive(false);
        break;
    case End::DestroyWall:
        Destroy(wall);
        break;
    // Nothing to do: SelfDestruct already acted during the first five frames.
    case End::DestroyWallInItsHandler:
        break;
    }
    frames(5);
    // Only the enemy's record is read from here on, because the wall may no longer exist.
    auto kinds = rec(enemy).kinds();
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.back(), "exit");
    EXPECT_EQ(rec(enemy).count("exit"), 1);
    const auto& exit = rec(enemy).hits.back();
    EXPECT_EQ(exit.otherTag, "wall");
    bool gone = how == End::DestroyWall || how == End::DestroyWallInItsHandler;
    // The tag is still delivered after the wall is destroyed, but the object pointer is null then.
    // Disabling or hiding leaves the object alive, so the pointer stays set.
    EXPECT_EQ(exit.other == nullptr, gone);
}

INSTANTIATE_TEST_SUITE_P(Physics, ContactEnd,
                         ::testing::Values(EndCase{"DisableEnemyCollider", End::DisableEnemyCollider},
                                           EndCase{"HideWall", End::HideWall},
                                           EndCase{"DestroyWall", End::DestroyWall},
                                           EndCase{"DestroyWallInItsHandler", End::DestroyWallInItsHandler}),
                         ByName());

TEST_F(PhysicsTest, TimeScaleZeroFreezesBodiesAndContacts) {
    GameObject& car = make("car", "player", {0, 0});
    box(car, {1, 1}, true);
    GameObject& wall = make("wall", "wall", {5, 0});
    box(wall, {1, 1});
    GameObject& ball = make("ball", "ball", {0, 5});
    ball.AddComponent<CircleCollider2D>();
    body(ball, Rigidbody2D::BodyType::Dynamic).velocity = {1, 0};
    frames(1);
    int steps = physics.steps();
    Vec3 ballAt = ball.transform().position();

    world.time().timeScale = 0;
    // From 4.8 the car overlaps the wall at 5. The overlap must stay unreported while time stands
    // still and be found once it runs again.
    car.transform().setPosition({4.8f, 0, 0});
    frames(30);
    // The step counter proves that the world's frames ran without a single physics step.
    EXPECT_EQ(physics.steps(), steps);
    EXPECT_TRUE(rec(car).hits.empty());
    EXPECT_EQ(ball.transform().position(), ballAt);

    world.time().timeScale = 1;
    frames(2);
    EXPECT_EQ(rec(car).count("trigger"), 1);
    EXPECT_GT(ball.transform().position().x, ballAt.x);
}

TEST_F(PhysicsTest, EventsReachEveryComponentOfTheObjectAndTheRigidbodysObject) {
    GameObject& car = make("car", "player", {0, 0});
    body(car, Rigidbody2D::BodyType::Kinematic);
    GameObject& nose = make("nose", "player", {0, 1}, &car.transform());
    box(nose, {1, 1}, true);
    auto& second = car.AddComponent<Recorder>();
    second.enabled = false; // disabled behaviours still hear contacts
    GameObject& can = make("can", "petrol", {0, 1.5f});
    can.AddComponent<CircleCollider2D>().radius = 0.3f;
    frames(2);
    EXPECT_EQ(rec(nose).count("trigger"), 1);
    EXPECT_EQ(rec(car).count("trigger"), 1);
    EXPECT_EQ(second.count("trigger"), 1);
    // The other side is told of the object that holds the collider, not the one that holds the
    // body.
    EXPECT_EQ(rec(can).hits.at(0).other, &nose);
}

} // namespace
} // namespace phys_test
