#include "game/world/BackgroundManager.h"

#include "engine/render/SpriteRenderer.h"
#include "game/core/GameManager.h"
#include "game/player/PlayerManager.h"
#include "game/world/EnemyManager.h"

using namespace engine;

void BackgroundManager::Describe(Fields<BackgroundManager>& f) {
    f("gameManager", &BackgroundManager::gameManager)("playerManager", &BackgroundManager::playerManager)(
        "enemyManager", &BackgroundManager::enemyManager)("miniMap", &BackgroundManager::miniMap)(
        "startFlag", &BackgroundManager::startFlag)("finishFlag", &BackgroundManager::finishFlag)(
        "miniCar", &BackgroundManager::miniCar)("finishBoxPrefab", &BackgroundManager::finishBoxPrefab)(
        "superManPrefab", &BackgroundManager::superManPrefab)("courses", &BackgroundManager::courses);
}

void BackgroundManager::Start() {}
void BackgroundManager::UpdateMiniMap() {}
void BackgroundManager::StartGame() {}
