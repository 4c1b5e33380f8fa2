#include "game/core/GameManager.h"

#include "game/frontend/AudioManager.h"
#include "game/player/PlayerManager.h"
#include "game/ui/GUIManager.h"
#include "game/world/BackgroundManager.h"

using namespace engine;

void GameManager::Describe(Fields<GameManager>& f) {
    f("audioManager", &GameManager::audioManager)("guiManager", &GameManager::guiManager)(
        "player", &GameManager::player)("backgroundManager", &GameManager::backgroundManager)(
        "explosionPrefab", &GameManager::explosionPrefab);
}

void GameManager::Awake() { Instance = HandleTo(this); }
void GameManager::Start() {}
void GameManager::CountDown() {}
void GameManager::GameWin() {}
void GameManager::RelivePlayer() {}
void GameManager::GameOver() {}
void GameManager::UpdateFuelTime(int) {}
void GameManager::UpdateScore(int) {}
void GameManager::InstantiateExplosion(Vec3) {}
void GameManager::StartGame() {}
void GameManager::SlowPlayerSpeed() {}
Routine GameManager::CountDownProcess() { co_return; }
Routine GameManager::GameWinProcess() { co_return; }
