#include "game/world/EnemyManager.h"

#include "game/core/GameManager.h"
#include "game/player/PlayerManager.h"

using namespace engine;

void EnemyManager::Describe(Fields<EnemyManager>& f) {
    f("gameManager", &EnemyManager::gameManager)("playerManager", &EnemyManager::playerManager)(
        "enemyDemoPrefab", &EnemyManager::enemyDemoPrefab)("coursesEnemy", &EnemyManager::coursesEnemy)(
        "coursesEnemyLevel2", &EnemyManager::coursesEnemyLevel2)(
        "rangeSpawnPositionArray", &EnemyManager::rangeSpawnPositionArray);
}

void EnemyManager::Start() {}
void EnemyManager::SpawnEnemy(Vec3) {}
void EnemyManager::DisablePotholesInScreen() {}
