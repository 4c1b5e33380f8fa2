/*
 * Requests and shows ads and turns their outcome into game actions. The SDK's handlers may run on
 * its own threads, so they only update atomics, swap slots or request the next ad; Update picks
 * the flags up on the main thread and calls the game from there. Identifiers must be set before
 * Awake copies them, and the SDK factory before Start uses it. ShowInterstitial and
 * ShowRewardBasedVideo run an action at once when no ad can be shown, so the game is not left
 * waiting.
 */
#include "game/frontend/AdsManager.h"

#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "game/core/GameManager.h"
#include "game/services/AdsSdk.h"
#include "game/ui/GUIManager.h"

using namespace engine;

namespace {
// Held outside the component so it can be filled before a scene creates one.
struct AdsConfig {
    AdsManager::Identifiers android, iOS;
    AdsManager::SdkFactory factory;
    AdsManager::GameCalls calls;
};
// A function-local static is built on first use, so the setters work however early they are
// called.
AdsConfig& Config() {
    static AdsConfig c;
    return c;
}

// Counted in Update calls, not seconds: at 60 frames a second, 1500 frames are 25 seconds.
constexpr int kBannerRetryFrames = 1500;
constexpr int kInterstitialRetryFrames = 2250;
constexpr int kRewardBasedVideoRetryFrames = 3000;
} // namespace

void AdsManager::SetIdentifiers(const Identifiers& android, const Identifiers& iOS) {
    Config().android = android;
    Config().iOS = iOS;
}
void AdsManager::SetSdkFactory(SdkFactory factory) {
    Config().factory = std::move(factory);
}
void AdsManager::SetGameCalls(GameCalls calls) {
    Config().calls = std::move(calls);
}

void AdsManager::Describe(Fields<AdsManager>& f) {
    f("developmentBuild", &AdsManager::developmentBuild)(
        "androidDeviceTestId", &AdsManager::androidDeviceTestId)("iOSDeviceTestId",
                                                                 &AdsManager::iOSDeviceTestId);
}

void AdsManager::Awake() {
    // The identifiers are settings, fixed before any scene loads.
    const AdsConfig& c = Config();
    androidAppId = c.android.appId;
    androidBannerId = c.android.bannerId;
    androidInterstitialId = c.android.interstitialId;
    androidRewardBasedVideoId = c.android.rewardBasedVideoId;
    iOSAppId = c.iOS.appId;
    iOSBannerId = c.iOS.bannerId;
    iOSInterstitialId = c.iOS.interstitialId;
    iOSRewardBasedVideoId = c.iOS.rewardBasedVideoId;

    // The first component to wake becomes the instance and a later copy is destroyed. Start and
    // Update check Instance as well, so a copy does not create a second SDK before it is gone.
    if (!Instance)
        Instance = HandleTo(this);
    else if (Instance.get() != this)
        engine::Destroy(gameObject());
    world().KeepAcrossLoads(&gameObject());
}

// Must run before the SDK is initialized and before the first request, as both read these fields.
void AdsManager::AssignAdsUnitId() {
    deviceTestId = androidDeviceTestId;
    appId = androidAppId;
    bannerId = androidBannerId;
    interstitialId = androidInterstitialId;
    rewardBasedVideoId = androidRewardBasedVideoId;
}

void AdsManager::Start() {
    if (Instance.get() != this) return; // a copy on its way out
    AssignAdsUnitId();
    // Without a factory sdk_ and sdkCalls_ stay null: the request methods return at once, and
    // showing an interstitial goes straight to its action.
    if (Config().factory) sdk_ = Config().factory();
    sdkCalls_ = sdk_.get();
    if (sdk_) sdk_->Initialize(appId);
    RequestBanner();
    RequestInterstitial();
    // Counts start-up as a showing, so the first interstitial also waits out the minimum interval.
    lastTimeShowInterstitial = time().time;
    if (sdk_) {
        // The video object is one and the same for every request, so its handlers are added once
        // here. Banners and interstitials are new objects each time and get theirs in their
        // request methods.
        rewardBasedVideo = &sdk_->RewardBasedVideo();
        rewardBasedVideo->OnAdLoaded.Add([this] { HandleRewardBasedVideoLoaded(); });
        rewardBasedVideo->OnAdFailedToLoad.Add(
            [this](const ads::AdError&) { HandleRewardBasedVideoFailedToLoad(); });
        rewardBasedVideo->OnAdOpening.Add([this] { HandleRewardBasedVideoOpened(); });
        rewardBasedVideo->OnAdRewarded.Add([this](const ads::Reward&) { HandleRewardBasedVideoRewarded(); });
        rewardBasedVideo->OnAdClosed.Add([this] { HandleRewardBasedVideoClosed(); });
    }
    // Comes after the handlers are attached, so that no load event is missed.
    RequestRewardBasedVideo();
}

ads::AdRequest AdsManager::CreateAdRequest() const {
    ads::AdRequestBuilder b;
    if (developmentBuild) b.AddTestDevice(deviceTestId);
    return b.Build();
}

void AdsManager::RequestBanner() {
    if (!sdkCalls_) return;
    Count(BannerRequest);
    // The old banner is destroyed before its replacement is created, so two never share the bottom
    // of the screen.
    if (auto old = bannerView.load()) old->Destroy();
    auto b = sdkCalls_->CreateBanner(bannerId, ads::AdSize::PortraitAnchoredAdaptive(ads::AdSize::FullWidth),
                                     ads::AdPosition::Bottom);
    bannerView.store(b);
    // Handlers go on before LoadAd, because the result may arrive on another thread straight away.
    b->OnAdLoaded.Add([this] { HandleBannerLoaded(); });
    b->OnAdFailedToLoad.Add([this](const ads::AdError&) { HandleBannerFailedToLoad(); });
    b->LoadAd(CreateAdRequest());
}

// Called from Start, from the retry in Update and from the close handler, so it may run on an SDK
// thread; the slot's lock covers the pointer swap.
void AdsManager::RequestInterstitial() {
    if (!sdkCalls_) return;
    Count(InterstitialRequest);
    if (auto old = interstitial.load()) old->Destroy();
    auto i = sdkCalls_->CreateInterstitial(interstitialId);
    interstitial.store(i);
    i->OnAdLoaded.Add([this] { HandleInterstitialLoaded(); });
    i->OnAdFailedToLoad.Add([this](const ads::AdError&) { HandleInterstitialFailedToLoad(); });
    i->OnAdOpening.Add([this] { HandleInterstitialOpened(); });
    i->OnAdClosed.Add([this] { HandleInterstitialClosed(); });
    i->LoadAd(CreateAdRequest());
}

void AdsManager::RequestRewardBasedVideo() {
    if (!sdkCalls_) return;
    Count(VideoRequest);
    sdkCalls_->RewardBasedVideo().LoadAd(CreateAdRequest(), rewardBasedVideoId);
}

void AdsManager::Update() {
    if (Instance.get() != this) return;
    ++timer;
    // The reloaded flag allows one retry and is cleared only by a successful load. If the banner
    // fails at frame 200, it is requested again at frame 1500; if that fails too, frame 3000 does
    // not ask again. The other two kinds follow the same pattern with their own periods.
    if (!bannerLoaded && !isBannerReloaded && timer % kBannerRetryFrames == 0) {
        isBannerReloaded = true;
        RequestBanner();
    }
    if (timer % kInterstitialRetryFrames == 0 && !interstitialLoaded && !isInterstitialReloaded) {
        isInterstitialReloaded = true;
        RequestInterstitial();
    }
    if (timer % kRewardBasedVideoRetryFrames == 0 && !rewardBasedVideoLoaded && !isRewardBasedVideoReloaded) {
        isRewardBasedVideoReloaded = true;
        RequestRewardBasedVideo();
    }
    // Reported before the actions below, so an ad's close appears in the trace ahead of the action
    // it causes.
    TraceHappenings();
    // exchange reads and clears the flag in one step, so a close is acted on once and one arriving
    // at the same moment is not lost.
    if (interstitialAdsClose.exchange(false)) RunAction(actionAfterCloseInterstitialAds);
    if (cancelWatchFullVideoAds.exchange(false)) RunAction(1);
    if (rewardedRelivePlayer.exchange(false)) {
        Trace("adAction", {{"action", "relive"}});
        if (Config().calls.relivePlayer)
            Config().calls.relivePlayer();
        else if (GameManager* g = GameManager::Instance.get())
            g->RelivePlayer();
    }
}

// The ads component outlives every scene: an ad that closes after its race
// has gone finds no race to act on.
void AdsManager::RunAction(int actionId) {
    // Any other id does nothing, including the -1 that the stored action starts with.
    if (actionId != 0 && actionId != 1) return;
    Trace("adAction", {{"action", actionId == 1 ? "gameOver" : "nextCourse"}});
    const GameCalls& c = Config().calls;
    if (actionId == 1) {
        if (c.showGameOverPanel)
            c.showGameOverPanel();
        else if (GUIManager* g = GUIManager::Instance.get())
            g->ShowGameOverPanel();
    } else {
        if (c.loadNextCourse)
            c.loadNextCourse();
        else if (GUIManager* g = GUIManager::Instance.get())
            g->LoadNextCourse();
    }
}

void AdsManager::ShowInterstitial(int actionId) {
    // Stored before Show, since Update reads it once the close has been flagged.
    actionAfterCloseInterstitialAds = actionId;
    auto i = interstitial.load();
    double now = time().time;
    // The interval runs from the last interstitial actually shown. After one at 100 s, a call at
    // 130 s runs its action directly, while a call at 145 s may show an ad and put the action off
    // until it closes.
    if (i && i->IsLoaded() && !kInAuthoringEditor &&
        now - lastTimeShowInterstitial >= interstitialMinInterval) {
        lastTimeShowInterstitial = now;
        Trace("adShow", {{"kind", "interstitial"}, {"action", actionId}});
        i->Show();
        return;
    }
    RunAction(actionId);
}

bool AdsManager::GetRewardBasedVideoLoadedState() const {
    // The pointer is null until Start has an SDK, which counts as not loaded.
    return rewardBasedVideo && rewardBasedVideo->IsLoaded();
}

void AdsManager::ShowRewardBasedVideo() {
    // With no video to watch there is no reward to earn, so this ends the same way as a video
    // closed early: with the game over panel.
    if (!GetRewardBasedVideoLoadedState() || kInAuthoringEditor) {
        RunAction(1);
        return;
    }
    Trace("adShow", {{"kind", "video"}});
    rewardBasedVideo->Show();
}

float AdsManager::GetBannerHeight() const {
    auto b = bannerView.load();
    return b ? b->GetHeightInPixels() : 0.0f;
}

void AdsManager::HandleBannerLoaded() {
    bannerLoaded = true;
    isBannerReloaded = false;
    Count(BannerLoaded);
}
void AdsManager::HandleBannerFailedToLoad() {
    bannerLoaded = false;
    Count(BannerFailed);
}
void AdsManager::HandleInterstitialLoaded() {
    interstitialLoaded = true;
    isInterstitialReloaded = false;
    Count(InterstitialLoaded);
}
void AdsManager::HandleInterstitialFailedToLoad() {
    interstitialLoaded = false;
    Count(InterstitialFailed);
}
void AdsManager::HandleInterstitialOpened() {
    // The banner is hidden while the interstitial is up; the close handler shows it again.
    if (auto b = bannerView.load()) b->Hide();
    Count(InterstitialOpened);
}
void AdsManager::HandleInterstitialClosed() {
    if (auto b = bannerView.load()) b->Show();
    interstitialAdsClose = true;
    Count(InterstitialClosed);
    // A closed interstitial is replaced at once, which gives the next one time to load.
    RequestInterstitial();
}
void AdsManager::HandleRewardBasedVideoLoaded() {
    rewardBasedVideoLoaded = true;
    isRewardBasedVideoReloaded = false;
    Count(VideoLoaded);
}
void AdsManager::HandleRewardBasedVideoFailedToLoad() {
    rewardBasedVideoLoaded = false;
    Count(VideoFailed);
}
void AdsManager::HandleRewardBasedVideoOpened() {
    // Cleared at each opening so that a reward from an earlier video cannot count for this one.
    watchFullVideoAds = false;
    Count(VideoOpened);
}
void AdsManager::HandleRewardBasedVideoRewarded() {
    watchFullVideoAds = true;
    Count(VideoRewarded);
}
void AdsManager::HandleRewardBasedVideoClosed() {
    // Relies on the reward event coming before the close. Opened, rewarded, closed leads to a
    // relive; opened, closed leads to game over.
    if (watchFullVideoAds)
        rewardedRelivePlayer = true;
    else
        cancelWatchFullVideoAds = true;
    Count(VideoClosed);
    RequestRewardBasedVideo();
}

void AdsManager::TraceHappenings() {
    // Both tables follow the order of the Happened enum and must change with it. Index 7,
    // InterstitialClosed, gives "interstitial" and "adClosed".
    static constexpr const char* kKind[HappenedCount] = {
        "banner",       "banner", "banner", "interstitial", "interstitial", "interstitial", "interstitial",
        "interstitial", "video",  "video",  "video",        "video",        "video",        "video"};
    static constexpr const char* kEvent[HappenedCount] = {
        "adRequest", "adLoaded",  "adFailed", "adRequest", "adLoaded", "adFailed",   "adOpened",
        "adClosed",  "adRequest", "adLoaded", "adFailed",  "adOpened", "adRewarded", "adClosed"};
    const bool open = TraceOpen();
    for (size_t h = 0; h < HappenedCount; ++h) {
        unsigned now = happened_[h].load(std::memory_order_relaxed);
        // With no trace open the counts are marked as reported, so opening one later does not
        // release a backlog of old events.
        if (!open) traced_[h] = now;
        // Writes one line per event: traced 3 and now 5 gives two lines. Testing for inequality
        // keeps this right when the unsigned counter wraps. Lines come out grouped by kind, not in
        // the order things happened within a frame.
        for (; traced_[h] != now; ++traced_[h])
            Trace(kEvent[h], {{"kind", kKind[h]}});
    }
}

void AdsManager::OnDestroy() {
    // Also covers a copy that Start turned away, which never had an SDK.
    if (!sdk_) return;
    // Nothing may call back into a component that is going away.
    if (auto b = bannerView.exchange(nullptr)) {
        // Handlers are cleared before Destroy because they capture this. Taking the pointer out of
        // the slot first means later loads find null.
        b->OnAdLoaded.Clear();
        b->OnAdFailedToLoad.Clear();
        b->Destroy();
    }
    if (auto i = interstitial.exchange(nullptr)) {
        i->OnAdLoaded.Clear();
        i->OnAdFailedToLoad.Clear();
        i->OnAdOpening.Clear();
        i->OnAdClosed.Clear();
        i->Destroy();
    }
    if (rewardBasedVideo) {
        rewardBasedVideo->OnAdLoaded.Clear();
        rewardBasedVideo->OnAdFailedToLoad.Clear();
        rewardBasedVideo->OnAdOpening.Clear();
        rewardBasedVideo->OnAdRewarded.Clear();
        rewardBasedVideo->OnAdClosed.Clear();
    }
    // Let go last, because rewardBasedVideo is a plain pointer obtained from the SDK and is still
    // used just above.
    sdk_.reset();
}
