#include "game/player/PlayerManager.h"

#include "engine/physics/PolygonCollider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/GameManager.h"
#include "game/frontend/AudioManager.h"
#include "game/ui/GUIManager.h"
#include "game/world/EnemyManager.h"

using namespace engine;

void PlayerManager::Describe(Fields<PlayerManager>& f) {
    f("gameManager", &PlayerManager::gameManager)("guiManager", &PlayerManager::guiManager)(
        "enemyManager", &PlayerManager::enemyManager)("audioManager", &PlayerManager::audioManager)(
        "deadPlayerPrefab", &PlayerManager::deadPlayerPrefab)("spriteRenderer", &PlayerManager::spriteRenderer)(
        "polygon2D", &PlayerManager::polygon2D)("startPositionArray", &PlayerManager::startPositionArray)(
        "reSpawnPositionArray", &PlayerManager::reSpawnPositionArray);
}

void PlayerManager::Awake() { Instance = HandleTo(this); }
void PlayerManager::Start() {}
void PlayerManager::Update() {}
void PlayerManager::OnTriggerEnter2D(const Collision&) {}
void PlayerManager::StartGame() {}
void PlayerManager::SlowSpeed() {}
void PlayerManager::UpdateEngineSound() {}
void PlayerManager::GameWin() {}
void PlayerManager::ReliveAfterGameOver() {}
