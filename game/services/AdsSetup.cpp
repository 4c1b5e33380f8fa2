#include "game/services/AdsSetup.h"

#include <memory>

#include "game/core/SaveManager.h"
#include "game/frontend/AdsManager.h"
#include "game/services/HouseAdsSdk.h"

namespace {
bool g_autopilot = false;
}

bool IsAdsMode(const std::string& mode) {
    return mode == "house" || mode == "fail" || mode == "off";
}

bool ConfigureAds(const std::string& mode) {
    if (!IsAdsMode(mode)) return false;
    if (mode == "off") {
        AdsManager::SetSdkFactory({});
        return true;
    }
    auto networkMode = mode == "fail" ? ads::HouseAdsSdk::Mode::Fail : ads::HouseAdsSdk::Mode::House;
    AdsManager::SetSdkFactory([networkMode]() -> std::shared_ptr<ads::AdsSdk> {
        ads::HouseAdsSdk::Options o;
        o.mode = networkMode;
        o.selfClosing = g_autopilot;
        o.bestScore = [] { return SaveManager::highScore; };
        return std::make_shared<ads::HouseAdsSdk>(o);
    });
    return true;
}

void SetAdsAutopilot(bool on) {
    g_autopilot = on;
}
