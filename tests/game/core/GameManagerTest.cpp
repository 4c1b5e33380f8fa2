#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "game/HeadlessGame.h"
#include "game/core/GameManager.h"
#include "game/core/SaveManager.h"
#include "game/player/PlayerManager.h"

namespace {

GameManager& gm() {
    return *GameManager::Instance;
}

TEST(GameManager, TheRaceStartsTwoAndAHalfSecondsAfterTheSceneOpens) {
    HeadlessGame g;
    ASSERT_TRUE(GameManager::Instance);
    SaveManager::enemySpeed = 5;
    g.frames(149);
    EXPECT_FALSE(gm().GetGameState());
    g.frames(1);
    EXPECT_TRUE(gm().GetGameState());
    EXPECT_EQ(gm().GetFuelTime(), 100);
    EXPECT_EQ(SaveManager::enemySpeed, 0);
}

// The fuel timer takes its first unit at once, then one every 0.85 s; every
// change is clamped to 0..100 and the timer sees it at its next check.
TEST(GameManager, FuelTimerCountsClampsAndStopsWithTheRace) {
    HeadlessGame g;
    g.frames(150);
    gm().CountDown();
    EXPECT_EQ(gm().GetFuelTime(), 99);
    g.frames(50);
    EXPECT_EQ(gm().GetFuelTime(), 99);
    g.frames(1);
    EXPECT_EQ(gm().GetFuelTime(), 98);
    gm().UpdateFuelTime(7);
    EXPECT_EQ(gm().GetFuelTime(), 100);
    g.frames(51);
    EXPECT_EQ(gm().GetFuelTime(), 99);
    gm().UpdateFuelTime(-500);
    EXPECT_EQ(gm().GetFuelTime(), 0);
    g.frames(200);
    EXPECT_EQ(gm().GetFuelTime(), 0);

    // A continue restarts the timer at 31 and shows 30 at once.
    gm().GameOver();
    EXPECT_FALSE(gm().GetGameState());
    gm().RelivePlayer();
    EXPECT_TRUE(SaveManager::relivePlayer);
    EXPECT_TRUE(gm().GetGameState());
    EXPECT_EQ(gm().GetFuelTime(), 30);
    g.frames(51);
    EXPECT_EQ(gm().GetFuelTime(), 29) << "the timer runs again";

    // A win while the timer waits takes no more fuel.
    gm().GameWin();
    g.seconds(5);
    EXPECT_EQ(gm().GetFuelTime(), 29);
}

TEST(GameManager, ScoreRaisesTheHighScoreOnlyWhenPassed) {
    HeadlessGame g;
    SaveManager::highScore = 100;
    gm().UpdateScore(60);
    EXPECT_EQ(SaveManager::score, 60);
    EXPECT_EQ(SaveManager::highScore, 100);
    gm().UpdateScore(50);
    EXPECT_EQ(SaveManager::highScore, 110);
    gm().UpdateScore(3000);
    EXPECT_EQ(SaveManager::score, 3110);
    EXPECT_EQ(SaveManager::highScore, 3110);
}

TEST(GameManager, AfterAWinTheCarDrivesOutOfTheViewFromTheThreeQuarterSecondMark) {
    HeadlessGame g;
    g.frames(150);
    engine::Transform& car = PlayerManager::Instance->transform();
    float y0 = car.position().y;
    gm().GameWin();
    g.frames(45); // 0.75 s: the move starts in this frame
    EXPECT_NEAR(car.position().y, y0, 0.5f);
    g.seconds(2.1);
    engine::Camera* cam = engine::Camera::main();
    float top = cam->transform().position().y + cam->orthographicSize;
    EXPECT_NEAR(car.position().y, top + 0.2875f, 1e-4);
}

} // namespace
