#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

class AdsSdk;

// Drives the advertising SDK: banner, interstitials, rewarded videos. Event
// handlers only set flags; the per-frame step turns them into game calls.
class AdsManager : public engine::Component {
public:
    static inline engine::Handle<AdsManager> Instance;

    static void Describe(engine::Fields<AdsManager>& f);
    void Awake() override;
    void Start() override;
    void Update() override;

    void ShowInterstitial(int actionId);
    bool GetRewardBasedVideoLoadedState() const;
    void ShowRewardBasedVideo();
    float GetBannerHeight() const;
};
