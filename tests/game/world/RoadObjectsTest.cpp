/*
 * Drives the race scene without a display and checks what moves or stands on the road: fuel cans,
 * potholes, the flyover figure and the finish line. A test builds a HeadlessGame, lets Load set
 * the save data and open the scene, puts template copies at chosen places and then steps whole
 * frames. Expected positions follow from speeds and frame counts at 60 frames a second. The
 * managers are reached through static instances, so Load has to come before Place or any look at
 * the player.
 */
#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/world/EnemyController.h"
#include "game/world/FinishBox.h"
#include "game/world/Movement.h"
#include "game/world/PetrolController.h"
#include "tests/support/Printers.h"

using namespace worldtest;
using engine::GameObject;
using engine::Vec3;

namespace {

// Puts a copy under EnemyManager and then hands it the manager instances itself, for whichever of
// the three components it carries. The race scene must already be loaded.
GameObject& Place(HeadlessGame& g, const char* templ, Vec3 at) {
    GameObject& o =
        engine::Instantiate(g.world().assets().templ(templ), at, {}, &g.find("EnemyManager")->transform());
    if (auto* p = o.GetComponent<PetrolController>()) p->Reference(PlayerManager::Instance);
    if (auto* m = o.GetComponent<Movement>()) m->Reference(PlayerManager::Instance);
    if (auto* e = o.GetComponent<EnemyController>())
        e->Reference(GameManager::Instance, PlayerManager::Instance);
    return o;
}

// The object must still exist; a handle whose object may be gone is tested as a bool instead.
float Y(const engine::Handle<GameObject>& o) {
    return o->transform().position().y;
}

} // namespace

TEST(RoadObjects, CansRideWithTheTrafficAndRoadObjectsWithTheRoad) {
    HeadlessGame g({.scene = -1});
    Load(g, {});
    // Full speed: the car's 16.5 against the traffic's 12.
    ASSERT_TRUE(g.until([] { return PlayerManager::Instance->GetSpeed() == 16.5f; }, 15));
    auto can = Place(g, "petrol", {-1, 12, 0}).handle();
    auto pothole = Place(g, "pothole", {1, 14, 0}).handle();
    g.frames(30);
    // Half a second at 16.5 - 12 = 4.5 units a second takes the can from 12 to 9.75, while the
    // pothole comes down at the car's full speed, from 14 to 5.75.
    EXPECT_NEAR(Y(can), 12 - 4.5f * 0.5f, 1e-3);
    EXPECT_NEAR(Y(pothole), 14 - 16.5f * 0.5f, 1e-3);
}

TEST(RoadObjects, WhileTheCarStandsCansDriveAwayAndRoadObjectsStand) {
    HeadlessGame g({.scene = -1});
    Load(g, {});
    SaveManager::enemySpeed = 12;
    auto can = Place(g, "petrol", {-1, 12, 0}).handle();
    auto hole = Place(g, "hole", {1, 12, 0}).handle();
    g.frames(30);
    // 12 units a second for half a second lifts the can by 6. The next half second would bring it
    // to 24, past the limit of 23.
    EXPECT_NEAR(Y(can), 18, 1e-3);
    EXPECT_EQ(Y(hole), 12);
    g.seconds(0.5);
    EXPECT_FALSE(can) << "gone above 23";
    auto low = Place(g, "pothole", {0, -2.5f, 0}).handle();
    g.frames(1);
    EXPECT_FALSE(low) << "below -2 after its first frame's move";
}

TEST(RoadObjects, ACanVanishesWhenACarRunsIntoItButNotAtAWallOrPothole) {
    struct Case {
        const char* other;
        Vec3 canAt, otherAt;
        bool vanishes;
    } cases[] = {
        {"car_blue", {0.5f, 10, 0}, {0.6f, 10.7f, 0}, true},
        {"truck", {0.5f, 10, 0}, {0.6f, 11.1f, 0}, true},
        {"pothole", {0.5f, 10, 0}, {0.6f, 10.4f, 0}, false},
        {nullptr, {2.4f, 10, 0}, {}, false}, // against the road's right wall
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.other ? c.other : "wall");
        // A new game for each case, so that no can or car of the case before is left on the road.
        HeadlessGame g({.scene = -1});
        Load(g, {});
        int score = SaveManager::score;
        auto can = Place(g, "petrol", c.canAt).handle();
        if (c.other) Place(g, c.other, c.otherAt);
        g.frames(3);
        EXPECT_EQ(!can, c.vanishes);
        EXPECT_EQ(SaveManager::score, score) << "no points for a can lost";
    }
}

TEST(RoadObjects, TheFlyoverScores3000OnceWhenItsFlightIsOver) {
    HeadlessGame g({.scene = -1});
    Load(g, {});
    g.frames(kRaceStartFrame);
    // Created after the start frames, so the sounds of the countdown are not among the events
    // counted.
    Events shown({"score", "show", "sound"});
    engine::Instantiate(g.world().assets().templ("superman"), {1.1f, -1, 0});
    GameObject* figure = g.find("Flyover");
    ASSERT_NE(figure, nullptr);
    auto handle = figure->handle();
    g.frames(1);
    // The climb is 17.28 units in 3.2 s, or 0.09 a frame, so the first frame ends at -0.55.
    EXPECT_NEAR(figure->transform().position().y, -0.64f + (16 + 1.28f) / 3.2f / 60, 1e-3)
        << "from below the view";
    auto played = [&](const char* op) {
        int n = 0;
        for (auto& e : shown.seen)
            n += e["event"] == "sound" && e["op"] == op && e["played"] == true;
        return n;
    };
    EXPECT_EQ(played("PlaySuperMan"), 1) << "heard as it comes into view";
    // The car crashes meanwhile: the flight goes on regardless.
    PlayerManager::Instance->transform().setPosition({2.5f, 2, 0});
    g.frames(191);
    // 1 + 191 = 192 frames are exactly 3.2 s, and the score is still due; it comes with the frame
    // after.
    EXPECT_EQ(shown.count("score"), 0);
    g.frames(1); // 3.2 s of flight have passed
    ASSERT_EQ(shown.count("score"), 1);
    for (auto& e : shown.seen)
        if (e["event"] == "score") {
            EXPECT_EQ(e["change"], 3000);
        }
    // The points sign near the top of the view, with its chime.
    const engine::Camera& cam = engine::Camera::requireMain();
    EXPECT_NEAR(g.find("PointsBonus")->transform().position().y, 0.925f * 2 * cam.orthographicSize, 1e-4);
    EXPECT_EQ(played("PlayPetrol"), 1);
    // A further second shows that the figure is removed and that neither the score nor the sign
    // comes twice.
    g.frames(60);
    EXPECT_FALSE(handle);
    EXPECT_EQ(shown.count("score"), 1);
    int bonus = 0;
    for (auto& e : shown.seen)
        bonus += e["event"] == "show" && e.value("name", "") == "PointsBonus";
    EXPECT_EQ(bonus, 1);
}

TEST(RoadObjects, TheFinishLineReportsTheWinOnceAtExactlyItsDistance) {
    HeadlessGame g({.scene = -1});
    Load(g, {.courseIndex = 1});
    g.frames(kRaceStartFrame);
    Events wins({"win"});
    float carY = PlayerManager::Instance->transform().position().y;
    GameObject& line = engine::Instantiate(g.world().assets().templ("finish_line"), {3, carY + 0.435f, 0});
    auto* box = line.GetComponent<FinishBox>();
    box->Reference(GameManager::Instance, PlayerManager::Instance);
    g.frames(2);
    // The line was placed at x = 3; courseIndex 1 picks entry 1 of both arrays, which replaces
    // that x and the sprite's width.
    EXPECT_EQ(line.transform().position().x, box->xPositionArray[1]) << "the course's own x";
    EXPECT_EQ(line.GetComponent<engine::SpriteRenderer>()->size.x, box->widthArray[1]);
    EXPECT_FALSE(box->Won());
    // Exactly at the limit, not inside it, so this fails if the comparison stops including
    // equality.
    line.transform().setPosition({line.transform().position().x, carY + box->distance, 0});
    g.frames(1);
    EXPECT_TRUE(box->Won());
    // The line stays behind the car for 30 frames, where a check repeated every frame could report
    // the win again.
    line.transform().setPosition({0, carY - 1, 0});
    g.frames(30);
    EXPECT_EQ(wins.count("win"), 1);
}
