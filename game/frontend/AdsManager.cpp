#include "game/frontend/AdsManager.h"

using namespace engine;

void AdsManager::Describe(Fields<AdsManager>&) {}
void AdsManager::Awake() {}
void AdsManager::Start() {}
void AdsManager::Update() {}
void AdsManager::ShowInterstitial(int) {}
bool AdsManager::GetRewardBasedVideoLoadedState() const { return false; }
void AdsManager::ShowRewardBasedVideo() {}
float AdsManager::GetBannerHeight() const { return 0; }
