#include "game/services/HouseAdsSdk.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <random>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/EventThread.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/services/HouseAdsArt.h"

namespace ads {

namespace {
class HouseBanner;
class HouseInterstitial;
class HouseVideo;

constexpr float kBannerShareOfScreen = 0.08f;
const char* const kFailText = "no fill (house ads set to fail)";

engine::Rect CloseRect(float w, float h) {
    return HouseAdsSdk::CloseButtonRect(w, h);
}
engine::Rect SkipRect(float w, float h) {
    return HouseAdsSdk::SkipButtonRect(w, h);
}
// The ad reads the input the game does not see while it is up.
bool ReleasedIn(const engine::Input* in, engine::Rect r) {
    // No input counts as no press; advance passes null on the frame in which it must ignore input.
    if (!in) return false;
    for (const engine::InputEvent& e : in->raw().events)
        if (e.kind == engine::InputEvent::Kind::Up && r.contains(e.position)) return true;
    return false;
}
// Escape, the back key and the pad's B or Back close; Enter, Space and the
// pad's A press the ad's one button (close, or skip).
bool KeyPressed(const engine::Input* in) {
    if (!in) return false;
    for (const engine::InputEvent& e : in->raw().events)
        if (e.kind == engine::InputEvent::Kind::Nav &&
            (e.key == engine::NavKey::Back || e.key == engine::NavKey::Submit))
            return true;
    return false;
}
} // namespace

struct HouseAdsSdk::Core {
    explicit Core(Options o) : opt(o), rng(o.seed) {}

    Options opt;

    // The network's thread: every event is raised from it.
    engine::EventThread events;
    std::mutex m;

    // Guarded by m.
    struct PendingLoad {
        float remaining;
        std::function<void(bool ok)> finish;
    };
    // Entries finish when their own time runs out, so a later request with a shorter delay can
    // overtake an earlier one.
    std::vector<PendingLoad> loads;
    std::mt19937 rng;
    // Weak, so the list does not keep a banner alive after its owner lets go; readers must lock
    // each entry.
    std::vector<std::weak_ptr<HouseBanner>> banners;

    // Main thread only.
    Showing showing = Showing::Nothing;
    float shownFor = 0;
    // A strong reference, so the ad on screen survives even if the game drops its own pointer
    // before the ad closes.
    std::shared_ptr<HouseInterstitial> shownInterstitial;
    std::unique_ptr<HouseVideo> video;
    // While an ad fills the screen the game takes no input at all; an
    // invisible layer over the interface says an ad is up.
    engine::Handle<engine::GameObject> blocker;
    // Input of the frame the ad opened in was meant for the game.
    bool inputLive = false;
    // Switches the blocker layer and the input capture together. The blocker handle is empty until
    // Initialize has run in a world, hence the check.
    void block(bool on) {
        if (engine::GameObject* b = blocker.get()) b->SetActive(on);
        if (engine::World::hasCurrent())
            if (auto* in = engine::World::current().module<engine::Input>()) in->setCaptured(on);
        // Cleared on opening as well as closing, so the first advance after an ad opens starts
        // without input.
        inputLive = false;
    }

    void deliver(const std::function<void()>& job) { events.deliver(job); }
    // Callable from any thread: the lock covers the generator as well as the list. With the
    // default options the delay falls between 0.3 and 1.0 seconds, and it only runs down while
    // advance is called.
    void queueLoad(std::function<void(bool)> finish) {
        std::lock_guard lock(m);
        std::uniform_real_distribution<float> d(opt.loadMinSeconds, opt.loadMaxSeconds);
        loads.push_back({d(rng), std::move(finish)});
    }

    void advance(float dt, const engine::Input* in, float w, float h);
    void present(Showing what, std::shared_ptr<HouseInterstitial> i);
    void draw(engine::Renderer& r);
};

namespace {

// A banner's or an interstitial's load on the network: it answers on the
// network's thread, unless the ad was destroyed meanwhile.
template <class Ad> class LoadsOnTheNetwork {
  protected:
    explicit LoadsOnTheNetwork(std::weak_ptr<HouseAdsSdk::Core> core) : core_(std::move(core)) {}
    void Load(std::weak_ptr<Ad> weak) {
        auto c = core_.lock();
        if (!c || destroyed_) return;
        c->queueLoad([weak = std::move(weak)](bool ok) {
            auto self = weak.lock();
            if (!self || self->destroyed_) return;
            self->loaded_ = ok;
            if (ok)
                self->OnAdLoaded.Raise();
            else
                self->OnAdFailedToLoad.Raise(AdError{kFailText});
        });
    }
    std::weak_ptr<HouseAdsSdk::Core> core_;
    std::atomic<bool> loaded_{false}, destroyed_{false};
};

class HouseBanner : public BannerView,
                    public std::enable_shared_from_this<HouseBanner>,
                    private LoadsOnTheNetwork<HouseBanner> {
    friend class LoadsOnTheNetwork<HouseBanner>;

  public:
    explicit HouseBanner(std::weak_ptr<HouseAdsSdk::Core> core) : LoadsOnTheNetwork(std::move(core)) {}
    void LoadAd(const AdRequest&) override { Load(weak_from_this()); }
    void Hide() override { visible_ = false; }
    void Show() override { visible_ = true; }
    void Destroy() override { destroyed_ = true; }
    // Nothing shows before the banner loads, nor after a failed load.
    // As an adaptive banner its height follows the screen's width (and a
    // resized window), so a taller screen gives it no more than 9:16 does.
    float GetHeightInPixels() const override {
        if (!loaded_ || !engine::World::hasCurrent()) return 0.0f;
        const engine::Screen& s = engine::screen();
        return kBannerShareOfScreen *
               std::min(static_cast<float>(s.height), static_cast<float>(s.width) * 16.0f / 9.0f);
    }
    bool drawn() const { return loaded_ && visible_ && !destroyed_; }

  private:
    std::atomic<bool> visible_{true};
};

class HouseInterstitial : public InterstitialAd,
                          public std::enable_shared_from_this<HouseInterstitial>,
                          private LoadsOnTheNetwork<HouseInterstitial> {
    friend class LoadsOnTheNetwork<HouseInterstitial>;

  public:
    explicit HouseInterstitial(std::weak_ptr<HouseAdsSdk::Core> core) : LoadsOnTheNetwork(std::move(core)) {}
    void LoadAd(const AdRequest&) override { Load(weak_from_this()); }
    bool IsLoaded() const override { return loaded_ && !destroyed_; }
    // On the main thread.
    void Show() override {
        auto c = core_.lock();
        if (!c || !IsLoaded() || c->showing != HouseAdsSdk::Showing::Nothing) return;
        loaded_ = false; // one showing per load
        c->present(HouseAdsSdk::Showing::Interstitial, shared_from_this());
    }
    void Destroy() override {
        destroyed_ = true;
        loaded_ = false;
    }
};

class HouseVideo : public RewardBasedVideoAd {
  public:
    // A plain reference is enough because Core owns this object; a shared pointer back to Core
    // would form a cycle and neither would be freed.
    explicit HouseVideo(HouseAdsSdk::Core& core) : core_(core) {}
    void LoadAd(const AdRequest&, const std::string&) override {
        // Capturing this is possible here because the queue and the video belong to the same Core.
        core_.queueLoad([this](bool ok) {
            loaded_ = ok;
            if (ok)
                OnAdLoaded.Raise();
            else
                OnAdFailedToLoad.Raise(AdError{kFailText});
        });
    }
    bool IsLoaded() const override { return loaded_; }
    void Show() override {
        if (!loaded_ || core_.showing != HouseAdsSdk::Showing::Nothing) return;
        loaded_ = false;
        core_.present(HouseAdsSdk::Showing::Video, nullptr);
    }

  private:
    HouseAdsSdk::Core& core_;
    std::atomic<bool> loaded_{false};
};

// The ad network's screen in the world: its clock, its buttons, its drawing
// over everything else.
class HouseAdsScreen : public engine::Component, public engine::DrawLayer {
  public:
    explicit HouseAdsScreen(std::weak_ptr<HouseAdsSdk::Core> core) : core_(std::move(core)) {}
    void Update() override {
        engine::World& w = gameObject().world();
        if (!renderer())
            if (auto* r = w.module<engine::Renderer>()) r->addLayer(this);
        if (auto c = core_.lock())
            c->advance(w.time().unscaledDeltaTime, w.module<engine::Input>(),
                       static_cast<float>(w.screen().width), static_cast<float>(w.screen().height));
    }
    void drawLayer(engine::World&, engine::Renderer& r) override {
        if (auto c = core_.lock()) c->draw(r);
    }
    void usedSprites(engine::World&, std::vector<std::string>& out) override {
        out.insert(out.end(), HouseAdSprites().begin(), HouseAdSprites().end());
    }

  private:
    std::weak_ptr<HouseAdsSdk::Core> core_;
};

} // namespace

// Sets the whole showing state and captures the input before raising the opening event, so
// listeners already find the ad up.
void HouseAdsSdk::Core::present(Showing what, std::shared_ptr<HouseInterstitial> i) {
    showing = what;
    shownFor = 0;
    shownInterstitial = std::move(i);
    block(true);
    if (what == Showing::Interstitial)
        deliver([i = shownInterstitial] { i->OnAdOpening.Raise(); });
    else
        deliver([this] { video->OnAdOpening.Raise(); });
}

void HouseAdsSdk::Core::advance(float dt, const engine::Input* in, float w, float h) {
    // Due callbacks are moved out under the lock and run after it is released. A listener may call
    // LoadAd again, which takes m in queueLoad, so running them with m held would deadlock.
    std::vector<std::function<void(bool)>> due;
    {
        std::lock_guard lock(m);
        for (auto it = loads.begin(); it != loads.end();) {
            it->remaining -= dt;
            if (it->remaining <= 0) {
                due.push_back(std::move(it->finish));
                it = loads.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (!due.empty()) {
        bool ok = opt.mode == Mode::House;
        // Captures due and ok by reference, so this relies on deliver not returning before the job
        // has run.
        deliver([&] {
            for (auto& f : due)
                f(ok);
        });
    }

    // Loads are counted down above this line, so they go on whether or not an ad is showing.
    if (showing == Showing::Nothing) return;
    shownFor += dt;
    // On the first pass after opening, inputLive is false: input is dropped and the flag set, so
    // the next pass reads it. The tap that opened the ad therefore cannot also close it.
    if (!inputLive) in = nullptr;
    inputLive = true;
    if (showing == Showing::Interstitial) {
        bool closable = shownFor >= opt.closeButtonAfter;
        // With the default of 3 seconds, a tap at 2.9 is ignored and is not remembered; a new one
        // at 3.0 or later closes the ad.
        if (closable && (opt.selfClosing || ReleasedIn(in, CloseRect(w, h)) || KeyPressed(in))) {
            // The local pointer keeps the ad alive for its closed event, while the state is
            // cleared and the input given back first, so listeners find no ad up.
            auto i = std::move(shownInterstitial);
            showing = Showing::Nothing;
            block(false);
            deliver([i] { i->OnAdClosed.Raise(); });
        }
        return;
    }
    bool skipped = ReleasedIn(in, SkipRect(w, h)) || KeyPressed(in);
    // Unlike the interstitial's close button, skipping has no minimum time. A skip in the very
    // frame the video reaches its end still counts as a skip, so no reward is raised.
    if (skipped || shownFor >= opt.videoSeconds) {
        showing = Showing::Nothing;
        block(false);
        deliver([this, skipped] {
            if (!skipped) video->OnAdRewarded.Raise(Reward{"continue", 1});
            video->OnAdClosed.Raise();
        });
    }
}

void HouseAdsSdk::Core::draw(engine::Renderer& r) {
    using engine::Color;
    using engine::Rect;
    using engine::TextAnchor;
    using engine::TextStyle;
    const float w = static_cast<float>(r.width()), h = static_cast<float>(r.height());
    const Color ink{0.08f, 0.09f, 0.16f, 1}, gold{1, 0.82f, 0.18f, 1}, white = Color::white();
    auto style = [](float px, Color c, bool bold) {
        TextStyle s;
        s.pixelSize = px;
        s.color = c;
        s.alignment = TextAnchor::MiddleCenter;
        s.bold = bold;
        s.wrap = true;
        return s;
    };

    if (showing == Showing::Nothing) {
        std::vector<std::shared_ptr<HouseBanner>> live;
        {
            std::lock_guard lock(m);
            for (auto& b : banners)
                if (auto s = b.lock()) live.push_back(std::move(s));
        }
        // At the bottom (y up), above a home indicator: where the interface begins.
        const float bottom = engine::World::hasCurrent() ? engine::screen().safe.bottom : 0.0f;
        for (auto& b : live) {
            if (!b->drawn()) continue;
            Rect strip{0, bottom, w, b->GetHeightInPixels()};
            r.fillRect(strip, ink);
            r.fillRect({0, strip.yMax() - 3, w, 3}, gold);
            r.drawText("KESTRUN \xE2\x80\x94 race again!", strip, style(strip.height * 0.42f, gold, true));
        }
        return;
    }

    const bool interstitial = showing == Showing::Interstitial;
    DrawHouseAd(r, {interstitial ? HouseAdFrame::Kind::Interstitial : HouseAdFrame::Kind::Video, shownFor,
                    opt.bestScore ? opt.bestScore() : 0});
    if (interstitial) {
        if (shownFor >= opt.closeButtonAfter) {
            Rect c = CloseRect(w, h);
            r.fillRect(c, white);
            r.strokeRect(c, 4, gold); // the focused button: Enter presses it
            r.drawText("X", c, style(c.height * 0.7f, ink, true));
        }
        return;
    }
    float progress = std::clamp(shownFor / opt.videoSeconds, 0.0f, 1.0f);
    Rect bar{w * 0.1f, h * 0.12f, w * 0.8f, h * 0.025f};
    r.fillRect({0, h * 0.06f, w, h * 0.14f}, {ink.r, ink.g, ink.b, 0.85f});
    r.fillRect(bar, {0.3f, 0.3f, 0.4f, 1});
    r.fillRect({bar.x, bar.y, bar.width * progress, bar.height}, gold);
    r.strokeRect(bar, 2, white);
    int left = static_cast<int>(std::ceil(opt.videoSeconds - shownFor));
    r.drawText("Reward in " + std::to_string(std::max(left, 0)) + " s", {0, h * 0.155f, w, h * 0.04f},
               style(h * 0.028f, white, false));
    Rect s = SkipRect(w, h);
    r.strokeRect(s, 4, gold);
    r.drawText("Skip", s, style(s.height * 0.5f, white, true));
}

HouseAdsSdk::HouseAdsSdk(Options options) : core_(std::make_shared<Core>(options)) {
    // Made after Core exists because the video needs a reference to it.
    core_->video = std::make_unique<HouseVideo>(*core_);
}

HouseAdsSdk::~HouseAdsSdk() {
    // Stopped first, because queued jobs may hold a raw pointer to Core, which is released after
    // this body ends.
    core_->events.stop();
    if (engine::GameObject* o = screenObject_.get()) o->world().Destroy(o);
}

void HouseAdsSdk::Initialize(const std::string&) {
    // A repeated call does nothing while the screen object exists. Without a world no screen is
    // made, and time passes only through Advance.
    if (screenObject_ || !engine::World::hasCurrent()) return;
    engine::World& w = engine::World::current();
    engine::GameObject& o = w.CreateObject("HouseAds");
    o.AddComponent<HouseAdsScreen>(core_);
    // Loads and banners must outlast a scene change, so the object that drives them has to as
    // well.
    w.KeepAcrossLoads(&o);
    screenObject_ = o.handle();
    engine::GameObject& b = w.CreateObject("HouseAdsBlocker", &o.transform());
    // A very high sorting order puts this transparent layer above ordinary interface canvases. It
    // is a child of the screen object and stays inactive until block(true).
    b.AddComponent<engine::Canvas>().sortingOrder = 1 << 30;
    b.AddComponent<engine::Image>().color = {0, 0, 0, 0};
    b.SetActive(false);
    core_->blocker = b.handle();
}

std::shared_ptr<BannerView> HouseAdsSdk::CreateBanner(const std::string&, AdSize, AdPosition) {
    auto b = std::make_shared<HouseBanner>(core_);
    std::lock_guard lock(core_->m);
    // Expired entries are cleared here, so the list does not grow with each banner replaced.
    std::erase_if(core_->banners, [](auto& w) { return w.expired(); });
    core_->banners.push_back(b);
    return b;
}

std::shared_ptr<InterstitialAd> HouseAdsSdk::CreateInterstitial(const std::string&) {
    // Not listed in Core as banners are: a waiting load refers to it weakly, and present takes a
    // strong reference when it is shown.
    return std::make_shared<HouseInterstitial>(core_);
}

RewardBasedVideoAd& HouseAdsSdk::RewardBasedVideo() {
    return *core_->video;
}

void HouseAdsSdk::Advance(float seconds, const engine::Input* input, float screenWidth, float screenHeight) {
    core_->advance(seconds, input, screenWidth, screenHeight);
}

engine::Rect HouseAdsSdk::CloseButtonRect(float w, float h) {
    // For 1080x1920, s is 0.09 * 1080 = 97.2, so the square starts at (943.92, 1783.92) and leaves
    // 0.4 * s = 38.88 pixels to the right and top edges.
    float s = 0.09f * std::min(w, h);
    return {w - 1.4f * s, h - 1.4f * s, s, s};
}

engine::Rect HouseAdsSdk::SkipButtonRect(float w, float h) {
    float s = 0.09f * std::min(w, h);
    // Same margins as the close button, since 3.0 - 2.6 leaves 0.4 * s on the right. At 1080 wide
    // it runs from 788.4 to 1041.12.
    return {w - 3.0f * s, h - 1.4f * s, 2.6f * s, s};
}

HouseAdsSdk::Showing HouseAdsSdk::showing() const {
    return core_->showing;
}

bool HouseAdsSdk::bannerShown() const {
    // Reports the banner's own state; a full-screen ad covering it makes no difference.
    std::lock_guard lock(core_->m);
    for (auto& b : core_->banners)
        if (auto s = b.lock(); s && s->drawn()) return true;
    return false;
}

} // namespace ads
