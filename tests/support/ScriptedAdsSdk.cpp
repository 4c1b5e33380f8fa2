/*
 * An ads SDK that shows nothing and is driven by the test. What the game asks for is written to
 * one shared call log as text, and a load stays open until the test calls Succeed or Fail on the
 * ad, which raises the matching event. The SDK keeps the last banner and interstitial it created,
 * so the test can reach them. The log and these two pointers are guarded by one lock.
 */
#include "tests/support/ScriptedAdsSdk.h"

#include <algorithm>

namespace ads {

namespace {
// Adds one " test=" part per device, so a request without test devices leaves the log line as
// plain "banner.load".
std::string Describe(const AdRequest& r) {
    std::string s;
    for (auto& d : r.testDevices)
        s += " test=" + d;
    return s;
}
} // namespace

void ScriptedBanner::LoadAd(const AdRequest& request) {
    sdk_.record("banner.load" + Describe(request));
}
void ScriptedBanner::Hide() {
    visible_ = false;
    sdk_.record("banner.hide");
}
void ScriptedBanner::Show() {
    visible_ = true;
    sdk_.record("banner.show");
}
void ScriptedBanner::Destroy() {
    destroyed_ = true;
    sdk_.record("banner.destroy");
}
void ScriptedBanner::Succeed() {
    OnAdLoaded.Raise();
}
void ScriptedBanner::Fail(const std::string& error) {
    OnAdFailedToLoad.Raise(AdError{error});
}

void ScriptedInterstitial::LoadAd(const AdRequest& request) {
    sdk_.record("interstitial.load" + Describe(request));
}
void ScriptedInterstitial::Show() {
    sdk_.record("interstitial.show");
    // A loaded ad serves for one showing; another needs a new Succeed.
    loaded_ = false;
}
void ScriptedInterstitial::Destroy() {
    destroyed_ = true;
    loaded_ = false;
    sdk_.record("interstitial.destroy");
}
void ScriptedInterstitial::Succeed() {
    // Set before the event is raised, so a handler that asks at once already finds the ad loaded.
    loaded_ = true;
    OnAdLoaded.Raise();
}
void ScriptedInterstitial::Fail(const std::string& error) {
    loaded_ = false;
    OnAdFailedToLoad.Raise(AdError{error});
}

void ScriptedRewardedVideo::LoadAd(const AdRequest& request, const std::string& adUnitId) {
    sdk_.record("video.load " + adUnitId + Describe(request));
}
void ScriptedRewardedVideo::Show() {
    sdk_.record("video.show");
    loaded_ = false;
}
void ScriptedRewardedVideo::Succeed() {
    loaded_ = true;
    OnAdLoaded.Raise();
}
void ScriptedRewardedVideo::Fail(const std::string& error) {
    loaded_ = false;
    OnAdFailedToLoad.Raise(AdError{error});
}

void ScriptedAdsSdk::Initialize(const std::string& appId) {
    record("initialise " + appId);
}

std::shared_ptr<BannerView> ScriptedAdsSdk::CreateBanner(const std::string& adUnitId, AdSize size,
                                                         AdPosition position) {
    auto b = std::make_shared<ScriptedBanner>(*this, adUnitId, bannerHeight_);
    std::string sizeText =
        size.anchoredAdaptivePortrait && size.width == AdSize::FullWidth ? "adaptive-full-width" : "other";
    // record takes the lock itself, so it is called before the lock below is taken.
    record("banner.create " + adUnitId + " " + sizeText +
           (position == AdPosition::Bottom ? " bottom" : " top"));
    std::lock_guard lock(m_);
    // Sharing ownership keeps the banner alive for the test even after the game has let go of it;
    // a later banner replaces it here.
    banner_ = b;
    return b;
}

std::shared_ptr<InterstitialAd> ScriptedAdsSdk::CreateInterstitial(const std::string& adUnitId) {
    auto i = std::make_shared<ScriptedInterstitial>(*this, adUnitId);
    record("interstitial.create " + adUnitId);
    std::lock_guard lock(m_);
    interstitial_ = i;
    return i;
}

std::shared_ptr<ScriptedBanner> ScriptedAdsSdk::banner() const {
    std::lock_guard lock(m_);
    return banner_;
}
std::shared_ptr<ScriptedInterstitial> ScriptedAdsSdk::interstitial() const {
    std::lock_guard lock(m_);
    return interstitial_;
}

std::vector<std::string> ScriptedAdsSdk::calls() const {
    std::lock_guard lock(m_);
    // A copy, so the test can go through it while further calls are recorded.
    return calls_;
}
size_t ScriptedAdsSdk::count(const std::string& call) const {
    std::lock_guard lock(m_);
    // Whole lines are compared: "banner.load" does not count a line that ends in test devices.
    return static_cast<size_t>(std::count(calls_.begin(), calls_.end(), call));
}
void ScriptedAdsSdk::clearCalls() {
    std::lock_guard lock(m_);
    calls_.clear();
}
void ScriptedAdsSdk::record(std::string call) {
    std::lock_guard lock(m_);
    calls_.push_back(std::move(call));
}

} // namespace ads
