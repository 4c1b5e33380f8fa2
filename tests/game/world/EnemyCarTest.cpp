/*
 * Puts single cars and trucks on the road of a headless game and checks how they swerve, crash,
 * score, sound and straighten up. Car creates one from a template under the EnemyManager and hands
 * it the game and player singletons; Swerver first registers a variant of car_blue with chosen
 * manoeuvre flags. Load comes before either, because Car dereferences the manager it finds. The
 * tests then step frames and read positions, flags, captured events or the change in the static
 * SaveManager::score.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "WorldFixture.h"
#include "game/world/EnemyController.h"
#include "game/world/Movement.h"
#include "game/world/PetrolController.h"

using namespace worldtest;
using engine::GameObject;
using engine::Json;
using engine::Vec3;

namespace {

// A car from the game's own templates, wired as the spawner wires it.
EnemyController& Car(HeadlessGame& g, const char* templ, Vec3 at, float offset = 1) {
    GameObject& o =
        engine::Instantiate(g.world().assets().templ(templ), at, {}, &g.find("EnemyManager")->transform());
    auto* e = o.GetComponent<EnemyController>();
    e->SetMoveDistance(offset);
    e->Reference(GameManager::Instance, PlayerManager::Instance);
    return *e;
}

// A swerving car with the given flags, 0.1 inside its trigger distance of the
// player's car (at y 2), high above the starting grid. Nothing drives during
// the first race's long standing start.
EnemyController& Swerver(HeadlessGame& g, Json flags, float x, float offset) {
    Json car = g.world().assets().templ("car_blue").description();
    // The controller is taken to be the last component in car_blue's description; with another one
    // after it, the flags would land on the wrong component. The merge keeps keys that a case does
    // not name, and moveSpeed and distance are written after it so that a case cannot change them.
    Json& ec = car["components"].back();
    ec.update(flags);
    ec["moveSpeed"] = 2;
    ec["distance"] = 12;
    g.world().assets().addTemplate("t_swerver", car);
    return Car(g, "t_swerver", {x, 13.9f, 0}, offset);
}

float X(const EnemyController& e) {
    return e.transform().position().x;
}

} // namespace

TEST(EnemyCar, EachManoeuvreCoversItsDistance) {
    struct Case {
        Json flags;
        float offset, startX, moved;
        int legs; // runs of sideways movement one way
    } cases[] = {
        {{{"moveOneSide", true}}, 1.2f, 0.5f, 1.2f, 1},
        {{{"moveOneSide", true}, {"moveLoop", true}}, 1.2f, 0.5f, 1.2f, 1}, // the first flag wins
        {{{"moveTwoSide", true}}, 1.0f, -1.0f, 1.6f, 1},                    // two pushes of 0.8, the same way
        {{{"moveLoop", true}}, -0.6f, 1.0f, -0.6f, 15},                     // 8 legs one way, 7 back
        {{{"moveAI", true}}, 1.3f, 1.0f, -1.3f, 1}, // right of the player: to the left
        {{{"moveAI", true}}, -1.3f, -1.0f, 1.3f, 1},
        {{{"moveAI", true}}, 0.9f, 0.0f, -0.9f, 1}, // level with the player: left
        {{{"moveOneSide", true}}, 0.0f, 0.5f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags.dump() + " offset " + std::to_string(c.offset));
        HeadlessGame g({.scene = -1});
        Load(g, {.firstPlay = true});
        Events sounds({"sound"});
        EnemyController& car = Swerver(g, c.flags, c.startX, c.offset);
        int legs = 0, way = 0;
        // Six seconds cover the longest case: 15 legs of 0.6 at speed 2 take 0.3 s each, 4.5 s in
        // all. Its eight legs left and seven right add up to 8 x -0.6 + 7 x 0.6 = -0.6.
        for (int f = 0; f < 360; ++f) {
            const float before = X(car);
            g.frames(1);
            const float dx = X(car) - before;
            const int now = dx > 1e-4f ? 1 : dx < -1e-4f ? -1 : 0;
            // A still frame gives 0 and leaves way as it was, so a pause does not end a leg: the
            // two pushes of moveTwoSide count as one, while a turn back counts as another.
            if (now != 0 && now != way) ++legs, way = now;
        }
        EXPECT_EQ(legs, c.legs);
        // A push may overshoot by up to one frame's share: moveSpeed x 1/60 a leg.
        EXPECT_NEAR(X(car) - c.startX, c.moved, 0.04f);
        // IsMoving is still true after the manoeuvre has ended, and with offset 0 too, so it tells
        // that one was started, not that the car is moving sideways now.
        EXPECT_TRUE(car.IsMoving());
        int swerveSounds = 0;
        for (auto& s : sounds.seen)
            swerveSounds += s["op"] == "PlayEnemyMove";
        EXPECT_EQ(swerveSounds, 1);
    }
}

TEST(EnemyCar, AManoeuvreCutShortIsNeverResumed) {
    HeadlessGame g({.scene = -1});
    Load(g, {.firstPlay = true});
    EnemyController& car = Swerver(g, {{"moveLoop", true}}, 0, 1.5f);
    // Ten frames at speed 2 carry the car about 10 x 2 / 60 = 0.33 along its first leg of 1.5, so
    // the knock comes in mid-leg. One frame with the flag set has to end the weave for good.
    g.frames(10);
    car.SetIsImpact(true); // knocked by the player's car
    g.frames(1);
    car.SetIsImpact(false);
    float x = X(car);
    g.seconds(8);
    EXPECT_EQ(X(car), x);
    EXPECT_TRUE(car.IsMoving());
}

// A swerve that meets the wall is given up for good: none of the weave's
// later legs runs, so the car stays by the wall it touched.
TEST(EnemyCar, AManoeuvreThatMeetsAWallIsGivenUp) {
    HeadlessGame g({.scene = -1});
    Load(g, {.firstPlay = true});
    // The road's right wall starts at x 2.6; the car reaches 0.25 either side.
    EnemyController& car = Swerver(g, {{"moveLoop", true}}, 1.9f, 1.0f);
    // From x 1.9 the car's side is at 2.15, so it meets the wall 0.45 into the leg, with its
    // centre near 2.35. At speed 2 that takes about 0.23 s, well within the limit.
    ASSERT_TRUE(g.until([&] { return car.PauseMove(); }, 2)) << "the first leg reaches the wall";
    float lowest = X(car), highest = X(car);
    for (int f = 0; f < 360; ++f) {
        g.frames(1);
        lowest = std::min(lowest, X(car));
        highest = std::max(highest, X(car));
    }
    EXPECT_LT(highest, 2.6f) << "never into the wall";
    // One leg back from about 2.35 would end near 1.35; the bound leaves room for a nudge off the
    // wall but not for a leg.
    EXPECT_GT(lowest, 2.1f) << "no leg back across the road";
}

TEST(EnemyCar, OfTwoCarsThatCollideTheLowerIsWreckedAndScores) {
    HeadlessGame g({.scene = -1});
    Load(g, {});
    Events wrecks({"enemyWrecked"});
    EnemyController& lower = Car(g, "car_blue", {0.5f, 10, 0});
    EnemyController& upper = Car(g, "car_grey", {0.6f, 10.9f, 0});
    // Taken before the frames run: the reference to a wrecked car must not be used afterwards,
    // whereas its handle then reads as false.
    engine::Handle<GameObject> lowerObj = lower.gameObject().handle(), upperObj = upper.gameObject().handle();
    int before = SaveManager::score;
    g.frames(3);
    EXPECT_FALSE(lowerObj);
    EXPECT_TRUE(upperObj);
    EXPECT_EQ(SaveManager::score - before, 50);
    EXPECT_EQ(wrecks.count("enemyWrecked"), 1);
}

TEST(EnemyCar, IsWreckedByTrucksAndHolesButNotByPotholesOrCans) {
    struct Case {
        const char* other;
        bool wrecked;
    } cases[] = {{"truck", true}, {"hole", true}, {"pothole", false}, {"petrol", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.other);
        HeadlessGame g({.scene = -1});
        Load(g, {});
        EnemyController& car = Car(g, "car_blue", {0.5f, 10, 0});
        GameObject& other = engine::Instantiate(g.world().assets().templ(c.other), {0.6f, 10.8f, 0}, {},
                                                &g.find("EnemyManager")->transform());
        if (auto* m = other.GetComponent<Movement>()) m->Reference(PlayerManager::Instance);
        if (auto* p = other.GetComponent<PetrolController>()) p->Reference(PlayerManager::Instance);
        if (auto* e = other.GetComponent<EnemyController>())
            e->Reference(GameManager::Instance, PlayerManager::Instance);
        engine::Handle<GameObject> obj = car.gameObject().handle();
        g.frames(3);
        EXPECT_EQ(!obj, c.wrecked);
    }
}

TEST(EnemyCar, IsNudgedOffAWallAndWreckedThereOnlyWhilePushed) {
    HeadlessGame g({.scene = -1});
    Load(g, {});
    // The road's right wall starts at x 2.6; the car reaches 0.25 either side.
    EnemyController& car = Car(g, "car_blue", {2.45f, 10, 0});
    g.frames(2);
    EXPECT_TRUE(car.PauseMove());
    EXPECT_LT(X(car), 2.45f - 0.03f) << "nudged back onto the road";
    g.seconds(1);
    EXPECT_FALSE(car.PauseMove()) << "off the wall again";

    EnemyController& pushed = Car(g, "car_grey", {-1, 12, 0});
    // The flag is set while the car is still out on the road at -1, and only then is it moved to
    // the left edge, so the wall is first met in the pushed state. An unpushed car would be nudged
    // back, as the first one was.
    pushed.SetIsImpact(true);
    pushed.transform().setPosition({-2.45f, 12, 0});
    engine::Handle<GameObject> obj = pushed.gameObject().handle();
    int before = SaveManager::score;
    g.frames(2);
    EXPECT_FALSE(obj);
    EXPECT_EQ(SaveManager::score - before, 50);
}

TEST(EnemyCar, ScoresOnceWhenPassedAndLeavesThePlayingArea) {
    HeadlessGame g({.scene = -1});
    Load(g, {});
    EnemyController& passed = Car(g, "car_blue", {-1, 2.9f, 0});
    EnemyController& high = Car(g, "car_blue", {1, 23.5f, 0});
    engine::Handle<GameObject> highObj = high.gameObject().handle();
    int before = SaveManager::score;
    g.frames(1);
    EXPECT_TRUE(passed.Scored());
    EXPECT_FALSE(highObj) << "above 23";
    g.frames(5);
    // The total covers both cars: the passed one scored a single time over six frames, and the one
    // removed at the top added nothing.
    EXPECT_EQ(SaveManager::score - before, 50);
}

TEST(EnemyCar, TheSolidCarAfterTheWinClearsCarsWithoutScore) {
    HeadlessGame g({.scene = -1});
    Load(g, {});
    g.frames(kRaceStartFrame + 1);
    GameManager::Instance->GameWin();
    g.frames(1);
    PlayerManager::Instance->transform().setEulerAngles({0, 0, 20});
    Vec3 p = PlayerManager::Instance->transform().position();
    // Not below 3: passing would score by itself.
    EnemyController& car = Car(g, "car_blue", {p.x + 0.3f, 3.05f, 0});
    engine::Handle<GameObject> obj = car.gameObject().handle();
    PlayerManager::Instance->transform().setPosition({p.x, 2.2f, 0});
    int before = SaveManager::score;
    g.frames(2);
    EXPECT_FALSE(obj);
    EXPECT_EQ(SaveManager::score, before);
    EXPECT_EQ(PlayerManager::Instance->transform().eulerAngles().z, 0);
}

TEST(EnemyCar, ATruckSoundsOnceWhenItFirstComesWithinItsDistanceAndACarNever) {
    HeadlessGame g({.scene = -1});
    Load(g, {.firstPlay = true});
    Events sounds({"sound"});
    auto truckSounds = [&] {
        int n = 0;
        for (auto& s : sounds.seen)
            n += s["op"] == "PlayTruck";
        return n;
    };
    Car(g, "truck", {1, 14, 0});
    Car(g, "car_blue", {-1, 4, 0});
    g.frames(1);
    EXPECT_EQ(truckSounds(), 0) << "still beyond its distance";
    EnemyController& near = Car(g, "truck", {-1, 5, 0});
    // Nothing drives during the standing start, so the far truck stays at 14 and cannot add a
    // sound of its own. The blue car at 4 is nearer than this truck and still silent.
    g.seconds(3);
    EXPECT_EQ(truckSounds(), 1) << "once for the near truck, while it stays near";
    near.transform().setPosition({1, 3, 0});
    g.seconds(1);
    EXPECT_EQ(truckSounds(), 1);
}

TEST(EnemyCar, ATurnedCarIsStraightenedTowardsUprightFasterAsGameTimeGoesOn) {
    HeadlessGame g({.scene = -1});
    Load(g, {.firstPlay = true});
    g.seconds(5);
    EnemyController& early = Car(g, "car_blue", {1, 14, 0});
    early.transform().setEulerAngles({0, 0, 30});
    // The share of the turn removed in a frame is a tenth of the game time, read after the clock
    // has moved on by that frame. At 5 s it is 0.1 x 5.017 = 0.502, which takes 30 degrees to
    // about 14.95.
    const float f = 0.1f * static_cast<float>(g.world().time().time + 1.0 / 60);
    g.frames(1);
    EXPECT_NEAR(early.transform().eulerAngles().z, 30 * (1 - f), 0.1f);
    // The clock is now past 10 s, where the share would exceed 1. The exact 0 below shows that it
    // stops at upright instead of swinging over to the other side.
    g.seconds(5.1);
    EnemyController& late = Car(g, "car_grey", {-1, 14, 0});
    late.transform().setEulerAngles({0, 0, -30});
    g.frames(1);
    EXPECT_EQ(late.transform().eulerAngles().z, 0) << "from 10 s on, upright in one frame";
}

TEST(EnemyCar, TheTwoSidedSwervePausesBetweenItsPushes) {
    HeadlessGame g({.scene = -1});
    Load(g, {.firstPlay = true});
    EnemyController& car = Swerver(g, {{"moveTwoSide", true}}, -1, 1);
    std::vector<float> xs{X(car)};
    for (int i = 0; i < 120; ++i) {
        g.frames(1);
        xs.push_back(X(car));
    }
    // Frames without sideways movement between the first move and the last.
    size_t first = 1, last = xs.size() - 1;
    while (first < xs.size() && xs[first] == xs[first - 1])
        ++first;
    while (last > first && xs[last] == xs[last - 1])
        --last;
    int still = 0;
    // Exact comparison works because a still frame leaves x untouched. A pause of 0.072 s is 4.32
    // frames, so 4 or 5 of them show no movement.
    for (size_t i = first; i <= last; ++i)
        still += xs[i] == xs[i - 1];
    EXPECT_GE(still, 4) << "0.072 s at 1/60 s a frame";
    EXPECT_LE(still, 5);
    EXPECT_NEAR(xs.back() - xs.front(), 1.6f, 0.04f);
}
