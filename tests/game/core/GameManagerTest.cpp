#include <gtest/gtest.h>

#include "game/HeadlessGame.h"
#include "game/core/GameManager.h"
#include "game/core/SaveManager.h"

TEST(GameManager, TheRaceStartsTwoAndAHalfSecondsAfterTheSceneOpens) {
    HeadlessGame g;
    ASSERT_TRUE(GameManager::Instance);
    g.frames(149);
    EXPECT_FALSE(GameManager::Instance->GetGameState());
    g.frames(1);
    EXPECT_TRUE(GameManager::Instance->GetGameState());
    EXPECT_EQ(GameManager::Instance->GetFuelTime(), 100);
    EXPECT_EQ(SaveManager::enemySpeed, 0);
}
