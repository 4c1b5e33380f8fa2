#pragma once
// The advertising SDK as the game sees it: only the calls and events the ads
// component relies on. Events may be raised on any thread; every object here
// must accept calls from any thread too.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ads {

struct AdError {
    std::string message;
};

struct Reward {
    std::string type;
    double amount = 0;
};

// The data of one load.
struct AdRequest {
    std::vector<std::string> testDevices;
};

class AdRequestBuilder {
  public:
    AdRequestBuilder& AddTestDevice(const std::string& id) {
        request_.testDevices.push_back(id);
        return *this;
    }
    AdRequest Build() const { return request_; }

  private:
    AdRequest request_;
};

struct AdSize {
    static constexpr int FullWidth = -1;
    int width = FullWidth; // in density-independent points, or FullWidth
    bool anchoredAdaptivePortrait = false;
    static AdSize PortraitAnchoredAdaptive(int width) { return {width, true}; }
};

enum class AdPosition { Top, Bottom };

// Listeners attached to one event of one ad object. Raising copies the list,
// so a listener may attach or clear listeners while it runs.
template <class... Args> class AdEvent {
  public:
    using Listener = std::function<void(Args...)>;
    void Add(Listener l) {
        std::lock_guard lock(m_);
        listeners_.push_back(std::move(l));
    }
    void Clear() {
        std::lock_guard lock(m_);
        listeners_.clear();
    }
    void Raise(Args... args) const {
        std::vector<Listener> copy;
        {
            std::lock_guard lock(m_);
            copy = listeners_;
        }
        for (auto& l : copy)
            l(args...);
    }

  private:
    mutable std::mutex m_;
    std::vector<Listener> listeners_;
};

class BannerView {
  public:
    virtual ~BannerView() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual void Hide() = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;
    virtual float GetHeightInPixels() const = 0;

    AdEvent<> OnAdLoaded;
    AdEvent<const AdError&> OnAdFailedToLoad;
};

class InterstitialAd {
  public:
    virtual ~InterstitialAd() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;

    AdEvent<> OnAdLoaded;
    AdEvent<const AdError&> OnAdFailedToLoad;
    AdEvent<> OnAdOpening;
    AdEvent<> OnAdClosed;
};

// One shared instance per process; its rewarded event comes before its
// closed event.
class RewardBasedVideoAd {
  public:
    virtual ~RewardBasedVideoAd() = default;
    virtual void LoadAd(const AdRequest& request, const std::string& adUnitId) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;

    AdEvent<> OnAdLoaded;
    AdEvent<const AdError&> OnAdFailedToLoad;
    AdEvent<> OnAdOpening;
    AdEvent<const Reward&> OnAdRewarded;
    AdEvent<> OnAdClosed;
};

class AdsSdk {
  public:
    virtual ~AdsSdk() = default;
    virtual void Initialize(const std::string& appId) = 0;
    virtual std::shared_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size,
                                                     AdPosition position) = 0;
    virtual std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) = 0;
    virtual RewardBasedVideoAd& RewardBasedVideo() = 0;
};

} // namespace ads
