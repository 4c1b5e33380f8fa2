#pragma once
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace ads {
class AdsSdk;
class BannerView;
class InterstitialAd;
class RewardBasedVideoAd;
struct AdRequest;
} // namespace ads

// Drives the advertising SDK: banner, interstitials, rewarded videos. Event
// handlers only set flags; the per-frame step turns them into game calls.
class AdsManager : public engine::Component {
  public:
    static inline engine::Handle<AdsManager> Instance;

    // The application and ad-unit identifiers of one platform (settings).
    struct Identifiers {
        std::string appId, bannerId, interstitialId, rewardBasedVideoId;
    };
    static void SetIdentifiers(const Identifiers& android, const Identifiers& iOS);

    // Makes the SDK at start; an empty factory means no SDK at all, as if
    // every load failed.
    using SdkFactory = std::function<std::shared_ptr<ads::AdsSdk>()>;
    static void SetSdkFactory(SdkFactory factory);

    // What the per-frame step calls in the game. Empty members go to
    // GUIManager::Instance / GameManager::Instance (nothing when those are
    // gone, as in the menu scene).
    struct GameCalls {
        std::function<void()> loadNextCourse, showGameOverPanel, relivePlayer;
    };
    static void SetGameCalls(GameCalls calls);

    static void Describe(engine::Fields<AdsManager>& f);
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void ShowInterstitial(int actionId);
    bool GetRewardBasedVideoLoadedState() const;
    void ShowRewardBasedVideo();
    float GetBannerHeight() const;

    // The desktop build is never the authoring editor.
    static constexpr bool kInAuthoringEditor = false;
    static constexpr float interstitialMinInterval = 45.0f;

  private:
    void AssignAdsUnitId();
    ads::AdRequest CreateAdRequest() const;
    void RequestBanner();
    void RequestInterstitial();
    void RequestRewardBasedVideo();
    void RunAction(int actionId);

    // SDK threads.
    void HandleBannerLoaded();
    void HandleBannerFailedToLoad();
    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad();
    void HandleInterstitialOpened();
    void HandleInterstitialClosed();
    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad();
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoRewarded();
    void HandleRewardBasedVideoClosed();

    // Trace lines are written on the main thread only: handlers count what
    // happened and the per-frame step reports it.
    enum Happened {
        BannerRequest,
        BannerLoaded,
        BannerFailed,
        InterstitialRequest,
        InterstitialLoaded,
        InterstitialFailed,
        InterstitialOpened,
        InterstitialClosed,
        VideoRequest,
        VideoLoaded,
        VideoFailed,
        VideoOpened,
        VideoRewarded,
        VideoClosed,
        HappenedCount
    };
    void Count(Happened h) { happened_[h].fetch_add(1, std::memory_order_relaxed); }
    void TraceHappenings();

    bool developmentBuild = false;
    std::string androidDeviceTestId;
    std::string androidAppId, androidBannerId, androidInterstitialId, androidRewardBasedVideoId;
    std::string iOSDeviceTestId;
    std::string iOSAppId, iOSBannerId, iOSInterstitialId, iOSRewardBasedVideoId;
    std::string deviceTestId, appId, bannerId, interstitialId, rewardBasedVideoId;

    // An SDK object that the SDK's thread may replace (a new interstitial at
    // each close) while the main thread asks it. The lock guards only the
    // pointer, never a call into the SDK.
    template <class T> class Slot {
      public:
        std::shared_ptr<T> load() const {
            std::lock_guard lock(m_);
            return p_;
        }
        std::shared_ptr<T> exchange(std::shared_ptr<T> p) {
            std::lock_guard lock(m_);
            std::swap(p, p_);
            return p;
        }
        void store(std::shared_ptr<T> p) { exchange(std::move(p)); }

      private:
        mutable std::mutex m_;
        std::shared_ptr<T> p_;
    };

    std::shared_ptr<ads::AdsSdk> sdk_;
    ads::AdsSdk* sdkCalls_ = nullptr; // set once at start; what handlers use
    Slot<ads::BannerView> bannerView;
    Slot<ads::InterstitialAd> interstitial;
    ads::RewardBasedVideoAd* rewardBasedVideo = nullptr;

    int timer = 0;
    std::atomic<bool> bannerLoaded{false};
    std::atomic<bool> interstitialLoaded{false};
    std::atomic<bool> rewardBasedVideoLoaded{false};
    std::atomic<bool> isBannerReloaded{false};
    std::atomic<bool> isInterstitialReloaded{false};
    std::atomic<bool> isRewardBasedVideoReloaded{false};
    std::atomic<bool> interstitialAdsClose{false};
    double lastTimeShowInterstitial = 0;
    std::atomic<bool> watchFullVideoAds{false};
    std::atomic<bool> cancelWatchFullVideoAds{false};
    std::atomic<bool> rewardedRelivePlayer{false};
    int actionAfterCloseInterstitialAds = -1;

    std::array<std::atomic<unsigned>, HappenedCount> happened_{};
    std::array<unsigned, HappenedCount> traced_{};
};
