#include "game/ui/GUIManager.h"

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/frontend/AudioManager.h"
#include "game/player/PlayerManager.h"
#include "game/world/BackgroundManager.h"

using namespace engine;

void GUIManager::Describe(Fields<GUIManager>& f) {
    f("footerPanel", &GUIManager::footerPanel)("gameManager", &GUIManager::gameManager)(
        "playerManager", &GUIManager::playerManager)("audioManager", &GUIManager::audioManager)(
        "backgroundManager", &GUIManager::backgroundManager)("splashSceneStart", &GUIManager::splashSceneStart)(
        "courseIndexText", &GUIManager::courseIndexText)("hiScoreText", &GUIManager::hiScoreText)(
        "splashSceneEnd", &GUIManager::splashSceneEnd)("pointsBonus", &GUIManager::pointsBonus)(
        "checkPointBox", &GUIManager::checkPointBox)("checkPointPositionArray", &GUIManager::checkPointPositionArray)(
        "goalBox", &GUIManager::goalBox)("emptyFuelBox", &GUIManager::emptyFuelBox)(
        "fuelTime", &GUIManager::fuelTime)("speed", &GUIManager::speed)("score", &GUIManager::score)(
        "startBoxPrefab", &GUIManager::startBoxPrefab)("pausePanel", &GUIManager::pausePanel)(
        "rewardVideoPanel", &GUIManager::rewardVideoPanel)("gameOverPanel", &GUIManager::gameOverPanel)(
        "audioImage", &GUIManager::audioImage)("audioEnable", &GUIManager::audioEnable)(
        "audioDisable", &GUIManager::audioDisable)("scoreTextGameOverPanel", &GUIManager::scoreTextGameOverPanel)(
        "highScoreTextGameOverPanel", &GUIManager::highScoreTextGameOverPanel)(
        "rewardVideoCountDownText", &GUIManager::rewardVideoCountDownText)(
        "moreGamesGroup", &GUIManager::moreGamesGroup)("moreGamesGroupContent", &GUIManager::moreGamesGroupContent)(
        "adsMiniGamePrefab", &GUIManager::adsMiniGamePrefab);
    f.method("ShowPausePanel", &GUIManager::ShowPausePanel)
        .method("ResumeGame", &GUIManager::ResumeGame)
        .method("BackToHome", &GUIManager::BackToHome)
        .method("RePlayGame", &GUIManager::RePlayGame)
        .method("ChangeAudio", &GUIManager::ChangeAudio)
        .method("WatchRewardVideo", &GUIManager::WatchRewardVideo)
        .method("CancelRewardVideo", &GUIManager::CancelRewardVideo)
        .method("Rate", &GUIManager::Rate)
        .method("Share", &GUIManager::Share);
}

void GUIManager::Awake() { Instance = HandleTo(this); }
void GUIManager::Start() {}
void GUIManager::Update() {}
void GUIManager::OnApplicationPause(bool) {}
void GUIManager::OnApplicationQuit() {}
void GUIManager::UpdateScore(int) {}
void GUIManager::UpdateFuelTime(int, bool) {}
void GUIManager::UpdateSpeed(float) {}
void GUIManager::ShowPointsBonus(Vec3) {}
void GUIManager::ShowCheckPoint() {}
void GUIManager::BonusFuelTimeRedundant() {}
void GUIManager::ShowEmptyFuelBox() {}
void GUIManager::LoadNextCourse() {}
void GUIManager::ShowGameOverPanel() {}
void GUIManager::ShowPausePanel() {}
void GUIManager::ResumeGame() {}
void GUIManager::BackToHome() {}
void GUIManager::RePlayGame() {}
void GUIManager::ChangeAudio() {}
void GUIManager::WatchRewardVideo() {}
void GUIManager::CancelRewardVideo() {}
void GUIManager::Rate() {}
void GUIManager::Share() {}
void GUIManager::EnableMoreGames() {}
