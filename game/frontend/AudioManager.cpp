#include "game/frontend/AudioManager.h"

using namespace engine;

void AudioManager::Describe(Fields<AudioManager>& f) {
    f("engineSource", &AudioManager::engineSource)("lowPetrolSource", &AudioManager::lowPetrolSource)(
        "effectSource", &AudioManager::effectSource)("bonusTimeRedundantSource", &AudioManager::bonusTimeRedundantSource)(
        "startGame", &AudioManager::startGame)("button", &AudioManager::button)("count1", &AudioManager::count1)(
        "count2", &AudioManager::count2)("explosion", &AudioManager::explosion)("getPetrol", &AudioManager::getPetrol)(
        "superMan", &AudioManager::superMan)("truck", &AudioManager::truck)("impact", &AudioManager::impact)(
        "slowSpeed", &AudioManager::slowSpeed)("enemyMove", &AudioManager::enemyMove)(
        "gameOver", &AudioManager::gameOver)("checkPoint", &AudioManager::checkPoint)("goal", &AudioManager::goal);
}

void AudioManager::Awake() { Instance = HandleTo(this); }
void AudioManager::Start() {}
void AudioManager::PlayButton() {}
void AudioManager::PlayStartGame() {}
void AudioManager::PlayCount1() {}
void AudioManager::PlayCount2() {}
void AudioManager::PlayExplosion() {}
void AudioManager::PlayPetrol() {}
void AudioManager::PlaySuperMan() {}
void AudioManager::PlayTruck() {}
void AudioManager::PlayImpact() {}
void AudioManager::PlaySlowSpeed() {}
void AudioManager::PlayEnemyMove() {}
void AudioManager::PlayGameOver() {}
void AudioManager::PlayCheckPoint() {}
void AudioManager::PlayGoal() {}
void AudioManager::PlayEngine() {}
void AudioManager::StopEngine() {}
void AudioManager::UpdateEngine(float) {}
void AudioManager::PlayLowPetrol() {}
void AudioManager::StopLowPetrol() {}
void AudioManager::PlayBonusTimeRedundant() {}
void AudioManager::StopBonusTimeRedundant() {}
void AudioManager::ChangeAudioState() {}
void AudioManager::DisableAllAudio() {}
void AudioManager::EnableAllAudio() {}
