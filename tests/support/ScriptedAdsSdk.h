/*
 * Lets a test play the ad network's part: the game calls through the AdsSdk interface, and the
 * test picks up the newest object through banner(), interstitial() or video() and decides how a
 * load or a viewing ends. Banners and interstitials are handed out as shared objects, while the
 * rewarded video is a single member of the SDK. Each ad object keeps a plain reference back to the
 * SDK, so the SDK must outlive them all, even those the game still holds.
 */
#pragma once
// An advertising SDK for tests: it records every call in order and raises
// events only when the test says so, from whichever thread the test uses.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "game/services/AdsSdk.h"

namespace ads {

class ScriptedAdsSdk;

class ScriptedBanner : public BannerView {
  public:
    ScriptedBanner(ScriptedAdsSdk& sdk, std::string id, float height)
        : adUnitId(std::move(id)), sdk_(sdk), height_(height) {}
    void LoadAd(const AdRequest& request) override;
    void Hide() override;
    void Show() override;
    void Destroy() override;
    float GetHeightInPixels() const override { return height_; }

    // Ends the pending load.
    void Succeed();
    void Fail(const std::string& error = "no fill");

    const std::string adUnitId;
    bool visible() const { return visible_; }
    bool destroyed() const { return destroyed_; }

  private:
    ScriptedAdsSdk& sdk_;
    float height_;
    // Starts true, so a new banner counts as visible without a call to Show. Atomic because the
    // test may read it on one thread while another changes it.
    std::atomic<bool> visible_{true};
    std::atomic<bool> destroyed_{false};
};

class ScriptedInterstitial : public InterstitialAd {
  public:
    ScriptedInterstitial(ScriptedAdsSdk& sdk, std::string id) : adUnitId(std::move(id)), sdk_(sdk) {}
    void LoadAd(const AdRequest& request) override;
    bool IsLoaded() const override { return loaded_; }
    void Show() override; // consumes the loaded ad
    void Destroy() override;

    void Succeed();
    void Fail(const std::string& error = "no fill");
    // Raises the event and nothing else: it checks neither that an ad was loaded nor that it was
    // shown, so the test must keep a believable order, such as Succeed, Show, Open, Close.
    void Open() { OnAdOpening.Raise(); }
    void Close() { OnAdClosed.Raise(); }

    const std::string adUnitId;
    bool destroyed() const { return destroyed_; }

  private:
    ScriptedAdsSdk& sdk_;
    std::atomic<bool> loaded_{false};
    std::atomic<bool> destroyed_{false};
};

class ScriptedRewardedVideo : public RewardBasedVideoAd {
  public:
    explicit ScriptedRewardedVideo(ScriptedAdsSdk& sdk) : sdk_(sdk) {}
    void LoadAd(const AdRequest& request, const std::string& adUnitId) override;
    bool IsLoaded() const override { return loaded_; }
    void Show() override;

    void Succeed();
    void Fail(const std::string& error = "no fill");
    void Open() { OnAdOpening.Raise(); }
    // Kept apart from Close so that a test can close the video without a reward.
    void Earn() { OnAdRewarded.Raise(Reward{"continue", 1}); }
    void Close() { OnAdClosed.Raise(); }

  private:
    ScriptedAdsSdk& sdk_;
    std::atomic<bool> loaded_{false};
};

class ScriptedAdsSdk : public AdsSdk {
  public:
    // The video gets a reference to an SDK still under construction. Its constructor may only
    // store it, because the mutex and the call list are built after video_.
    explicit ScriptedAdsSdk(float bannerHeight = 90) : bannerHeight_(bannerHeight), video_(*this) {}

    void Initialize(const std::string& appId) override;
    std::shared_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size,
                                             AdPosition position) override;
    std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
    RewardBasedVideoAd& RewardBasedVideo() override { return video_; }

    // The newest object of each kind (null before the first).
    std::shared_ptr<ScriptedBanner> banner() const;
    std::shared_ptr<ScriptedInterstitial> interstitial() const;
    ScriptedRewardedVideo& video() { return video_; }

    // Every call so far, such as "banner.create kestrun-banner bottom".
    std::vector<std::string> calls() const;
    size_t count(const std::string& call) const;
    void clearCalls();
    void record(std::string call);

  private:
    float bannerHeight_;
    ScriptedRewardedVideo video_;
    // Mutable so that const members can lock it.
    mutable std::mutex m_;
    std::vector<std::string> calls_;
    std::shared_ptr<ScriptedBanner> banner_;
    std::shared_ptr<ScriptedInterstitial> interstitial_;
};

} // namespace ads
