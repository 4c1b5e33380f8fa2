#pragma once
// Every process-wide hook of the engine and the game that a test may point at
// itself, and the store link the settings may change; all go back when the
// Seams is destroyed.
#include <memory>
#include <string>
#include <utility>

#include "engine/platform/HttpClient.h"
#include "game/core/Constant.h"
#include "game/frontend/AdsManager.h"
#include "game/services/AdsSetup.h"
#include "game/services/AndroidBridge.h"
#include "game/ui/VersionManager.h"
#include "tests/support/EngineSeams.h"

namespace testsupport {

class Seams : public EngineSeams {
  public:
    ~Seams() override {
        ResetGame();
        Constant::game = storeLinkBefore_;
    }

    void ads(AdsManager::SdkFactory f) { AdsManager::SetSdkFactory(std::move(f)); }
    void adsCalls(AdsManager::GameCalls c) { AdsManager::SetGameCalls(std::move(c)); }
    void adsIdentifiers(const AdsManager::Identifiers& android, const AdsManager::Identifiers& iOS) {
        AdsManager::SetIdentifiers(android, iOS);
    }
    void bridge(std::shared_ptr<android::AndroidBridge> b) { android::SetBridge(std::move(b)); }
    void feed(const std::string& url) { VersionManager::SetFeedUrl(url); }
    void http(engine::HttpClient* client) { VersionManager::UseHttpClient(client); }
    void storeLink(const std::string& url) { Constant::game = url; }

    static void ResetGame() {
        AdsManager::SetSdkFactory({});
        AdsManager::SetGameCalls({});
        AdsManager::SetIdentifiers({}, {});
        SetAdsAutopilot(false);
        android::SetBridge(nullptr);
        VersionManager::SetFeedUrl("");
        VersionManager::UseHttpClient(nullptr);
    }

  private:
    std::string storeLinkBefore_ = Constant::game;
};

} // namespace testsupport
