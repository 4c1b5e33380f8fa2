/*
 * Drives the house ad network through loads, showings, taps and keys, and compares the events it
 * raised with exact lists. The direct tests pass time to Advance by hand: a load needs about a
 * second of it, then Show starts the ad, and more time or input ends it. Handlers record into a
 * shared Seen, and take() empties it, so each comparison covers what happened since the last one.
 * The later tests step a world instead, which moves the network along by itself, and look at the
 * result through AdsManager or a real button.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "game/frontend/AdsManager.h"
#include "game/services/AdsSetup.h"
#include "game/services/HouseAdsSdk.h"
#include "tests/support/Seams.h"

namespace {

using ads::HouseAdsSdk;
// A 9:16 screen. The same size goes to Advance and to the button rectangles, so a tap aimed at a
// rectangle's centre lands on the button that Advance lays out.
constexpr float W = 1080, H = 1920;

// What the network raised, and on which thread.
struct Seen {
    // Guards the list, since handlers add to it from the network's thread while the test takes
    // from it on its own.
    std::mutex m;
    std::vector<std::string> events;
    // Starts true and drops to false for good at the first event on the test's thread. With no
    // events it stays true, so it proves something only beside a check that events did arrive.
    bool offMainThread = true;
    // Taken at construction, so a Seen has to be built on the thread that runs the test.
    std::thread::id main = std::this_thread::get_id();
    void add(std::string e) {
        std::lock_guard lock(m);
        events.push_back(std::move(e));
        if (std::this_thread::get_id() == main) offMainThread = false;
    }
    // Hands over the events so far and leaves the list empty, both under one lock, so an event
    // falls either in this batch or in the next.
    std::vector<std::string> take() {
        std::lock_guard lock(m);
        return std::exchange(events, {});
    }
};

// The handlers keep a reference to `seen`, so it must outlive the ad. The tests declare Seen
// before the SDK, which destroys the SDK first.
void Watch(ads::RewardBasedVideoAd& v, Seen& seen) {
    v.OnAdLoaded.Add([&] { seen.add("loaded"); });
    v.OnAdFailedToLoad.Add([&](const ads::AdError&) { seen.add("failed"); });
    v.OnAdOpening.Add([&] { seen.add("opening"); });
    v.OnAdRewarded.Add([&](const ads::Reward&) { seen.add("rewarded"); });
    v.OnAdClosed.Add([&] { seen.add("closed"); });
}

// A tap (press, then release) at a screen point, fed through the engine's input.
struct Tapper {
    engine::World world;
    engine::Input input;
    // Each call runs one input frame, so a press and its release fall in different frames. The
    // caller has to run Advance after each call, or the ad does not get to see that state.
    void hold(bool down, engine::Vec2 at) {
        if (down)
            input.pointerDown(0, at);
        else
            input.pointerUp(0, at);
        input.beginFrame(world);
    }
    // The key is queued before beginFrame, which makes it part of the frame that the next Advance
    // reads.
    void key(engine::NavKey k) {
        input.pressNav(k);
        input.beginFrame(world);
    }
};

TEST(HouseAdsSdk, LoadsTakeAMomentAndEventsComeFromTheNetworksThread) {
    for (auto mode : {HouseAdsSdk::Mode::House, HouseAdsSdk::Mode::Fail}) {
        Seen seen;
        HouseAdsSdk sdk({.mode = mode});
        Watch(sdk.RewardBasedVideo(), seen);
        sdk.RewardBasedVideo().LoadAd({}, "video");
        // A quarter of a second is too early for any event; the 0.8 s below bring the total to
        // 1.05 s, by which time the load has ended either way.
        sdk.Advance(0.25f, nullptr, W, H);
        EXPECT_TRUE(seen.take().empty());
        sdk.Advance(0.8f, nullptr, W, H);
        EXPECT_EQ(seen.take(),
                  std::vector<std::string>{mode == HouseAdsSdk::Mode::House ? "loaded" : "failed"});
        EXPECT_EQ(sdk.RewardBasedVideo().IsLoaded(), mode == HouseAdsSdk::Mode::House);
        EXPECT_TRUE(seen.offMainThread);
    }
}

TEST(HouseAdsSdk, VideoRewardsAtItsEndOrClosesWithoutRewardWhenSkipped) {
    Seen seen;
    HouseAdsSdk sdk({});
    Watch(sdk.RewardBasedVideo(), seen);
    Tapper tap;
    auto& video = sdk.RewardBasedVideo();

    video.LoadAd({}, "video");
    sdk.Advance(1.1f, nullptr, W, H);
    video.Show();
    EXPECT_EQ(sdk.showing(), HouseAdsSdk::Showing::Video);
    // Showing uses up the load at once, not when the video closes.
    EXPECT_FALSE(video.IsLoaded());
    // 4.9 s leave the video short of its end and the next 0.2 s carry it to 5.1 s, past the end,
    // where reward and close come in that order.
    sdk.Advance(4.9f, nullptr, W, H);
    sdk.Advance(0.2f, nullptr, W, H);
    EXPECT_EQ(seen.take(), (std::vector<std::string>{"loaded", "opening", "rewarded", "closed"}));
    EXPECT_EQ(sdk.showing(), HouseAdsSdk::Showing::Nothing);

    // The first load was spent by its showing, so the same ad object has to load again.
    video.LoadAd({}, "video");
    sdk.Advance(1.1f, nullptr, W, H);
    video.Show();
    engine::Vec2 skip = HouseAdsSdk::SkipButtonRect(W, H).center();
    tap.hold(true, skip);
    sdk.Advance(0.5f, &tap.input, W, H);
    tap.hold(false, skip);
    sdk.Advance(0.1f, &tap.input, W, H);
    // The release comes after about half a second of play, so the list goes from opening straight
    // to closed without a reward.
    EXPECT_EQ(seen.take(), (std::vector<std::string>{"loaded", "opening", "closed"}));
}

// Escape, the pad's B or Back (the back key) and Enter, Space or the pad's A
// (submit) close an interstitial once its close button shows, and skip a video
// without its reward.
struct AdKeyCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters and
    // digits.
    const char* name;
    engine::NavKey key;
    bool video;
};
class HouseAdsKeys : public ::testing::TestWithParam<AdKeyCase> {};

// The video cases end at the early return, because a video can be skipped 0.1 s after it opens.
// The interstitial cases go on to press the same key twice, before and after the close button
// shows.
TEST_P(HouseAdsKeys, CloseTheAdOnceItsButtonShows) {
    Seen seen;
    HouseAdsSdk sdk({});
    Tapper tap;
    if (GetParam().video) {
        Watch(sdk.RewardBasedVideo(), seen);
        sdk.RewardBasedVideo().LoadAd({}, "video");
        sdk.Advance(1.1f, nullptr, W, H);
        sdk.RewardBasedVideo().Show();
        sdk.Advance(0.1f, nullptr, W, H);
        tap.key(GetParam().key);
        sdk.Advance(0.1f, &tap.input, W, H);
        EXPECT_EQ(seen.take(), (std::vector<std::string>{"loaded", "opening", "closed"})) << "no reward";
        return;
    }
    auto inter = sdk.CreateInterstitial("inter");
    inter->OnAdClosed.Add([&] { seen.add("closed"); });
    inter->LoadAd({});
    sdk.Advance(1.1f, nullptr, W, H);
    inter->Show();
    sdk.Advance(0.1f, nullptr, W, H);
    tap.key(GetParam().key); // the close button is not there yet
    sdk.Advance(0.1f, &tap.input, W, H);
    // Passing time without input shows that the early key was dropped and not kept until the
    // button appeared.
    sdk.Advance(3, nullptr, W, H);
    EXPECT_EQ(sdk.showing(), HouseAdsSdk::Showing::Interstitial);
    // By now the ad has been up for 3.2 s, and the same key that did nothing at 0.1 s closes it.
    tap.key(GetParam().key);
    sdk.Advance(0.1f, &tap.input, W, H);
    EXPECT_EQ(sdk.showing(), HouseAdsSdk::Showing::Nothing);
    EXPECT_EQ(seen.take(), std::vector<std::string>{"closed"});
}

INSTANTIATE_TEST_SUITE_P(
    Ads, HouseAdsKeys,
    ::testing::Values(AdKeyCase{"BackClosesTheInterstitial", engine::NavKey::Back, false},
                      AdKeyCase{"SubmitClosesTheInterstitial", engine::NavKey::Submit, false},
                      AdKeyCase{"BackSkipsTheVideo", engine::NavKey::Back, true},
                      AdKeyCase{"SubmitSkipsTheVideo", engine::NavKey::Submit, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(HouseAdsSdk, InterstitialClosesOnlyThroughItsButtonOnceItShows) {
    Seen seen;
    HouseAdsSdk sdk({});
    auto inter = sdk.CreateInterstitial("inter");
    inter->OnAdOpening.Add([&] { seen.add("opening"); });
    inter->OnAdClosed.Add([&] { seen.add("closed"); });
    inter->LoadAd({});
    sdk.Advance(1.1f, nullptr, W, H);
    ASSERT_TRUE(inter->IsLoaded());
    inter->Show();
    // Checked with no Advance in between: the opening event is already recorded when Show returns.
    EXPECT_EQ(seen.take(), std::vector<std::string>{"opening"});

    Tapper tap;
    engine::Vec2 close = HouseAdsSdk::CloseButtonRect(W, H).center();
    // A full tap spread over two frames of 0.1 s, with the network advanced after the press and
    // again after the release.
    auto tapClose = [&] {
        tap.hold(true, close);
        sdk.Advance(0.1f, &tap.input, W, H);
        tap.hold(false, close);
        sdk.Advance(0.1f, &tap.input, W, H);
    };
    tapClose(); // the button is not there yet
    // A whole minute without input must not close the ad, nor may the earlier tap count once the
    // button is there.
    sdk.Advance(60, nullptr, W, H);
    EXPECT_EQ(sdk.showing(), HouseAdsSdk::Showing::Interstitial) << "it waits for the player";
    tapClose();
    EXPECT_EQ(seen.take(), std::vector<std::string>{"closed"});
    EXPECT_FALSE(inter->IsLoaded()) << "one showing per load";
}

// The network in a world, through the ads component: real frame time drives
// it, so a paused game does not stop a video.
TEST(HouseAdsSdk, InAWorldTheVideoPlaysThroughAPauseAndTheContinueFollows) {
    engine::World world;
    int relives = 0;
    testsupport::Seams seams;
    // The first two actions stay empty; the third is the continue that a rewarded video leads to.
    seams.adsCalls({{}, {}, [&] { ++relives; }});
    ASSERT_TRUE(ConfigureAds("house"));
    auto& a = world.CreateObject("Ads").AddComponent<AdsManager>();
    world.AwakePending();
    // 70 frames are about 1.17 s, enough for the load of roughly one second.
    for (int i = 0; i < 70; ++i)
        world.step(1.0f / 60);
    EXPECT_TRUE(a.GetRewardBasedVideoLoadedState());
    EXPECT_FLOAT_EQ(a.GetBannerHeight(), 0.08f * static_cast<float>(world.screen().height));
    EXPECT_NE(world.Find("HouseAds"), nullptr);

    a.ShowRewardBasedVideo();
    // Stops game time once the video is up. The 305 frames below still carry about 5.08 s of real
    // time, so the video reaches its end and the continue runs once.
    world.time().timeScale = 0;
    for (int i = 0; i < 5 * 60 + 5; ++i)
        world.step(1.0f / 60);
    EXPECT_EQ(relives, 1);

    // An unknown mode is refused with false.
    EXPECT_FALSE(ConfigureAds("sometimes"));
}

// The banner's height is what it covers: none before it loads or when it
// fails, and on a taller screen no more of the width than at 9:16.
TEST(HouseAdsSdk, TheBannerReportsTheHeightItCovers) {
    // The 9:16 height for the width sets the banner, not the real height: 1080 wide gives 1920 and
    // 0.08 * 1920 = 153.6, also on a 2400 high screen, while 360 wide gives 640 and 51.2.
    struct Case {
        const char* mode;
        int width, height;
        float loaded; // reported once loaded
    } cases[] = {{"house", 1080, 1920, 0.08f * 1920},
                 {"house", 1080, 2400, 0.08f * 1920},
                 {"house", 360, 1080, 0.08f * 640},
                 {"fail", 1080, 1920, 0}};
    for (const Case& c : cases) {
        engine::World world;
        world.screen().fit(c.width, c.height);
        // The mode is chosen before the component awakes, as that is when it takes up its network.
        ASSERT_TRUE(ConfigureAds(c.mode));
        auto& a = world.CreateObject("Ads").AddComponent<AdsManager>();
        world.AwakePending();
        world.step(1.0f / 60);
        EXPECT_EQ(a.GetBannerHeight(), 0.0f) << c.mode << " before it loads";
        for (int i = 0; i < 70; ++i)
            world.step(1.0f / 60);
        EXPECT_FLOAT_EQ(a.GetBannerHeight(), c.loaded) << c.mode << " " << c.width << "x" << c.height;
    }
    // Leaves the process with no network, so that the last mode of the loop does not carry over
    // into later tests.
    ConfigureAds("off");
}

// A game-over panel's button under a rewarded video the house network is showing.
struct GameUnderAVideo {
    // Input and UI come before the world, which holds pointers to them, so they are destroyed
    // after it.
    engine::Input input;
    engine::UiSystem ui;
    engine::World world;
    engine::GameObject& panel = world.CreateObject("GameOverPanel");
    int clicks = 0;
    HouseAdsSdk sdk{{}};

    GameUnderAVideo() {
        world.addModule(&input);
        world.addModule(&ui);
        panel.AddComponent<engine::Canvas>();
        panel.AddComponent<engine::Image>();
        panel.AddComponent<engine::Button>().AddListener([this] { ++clicks; });
        // From here stepping the world also advances the network; nothing in this fixture calls
        // Advance.
        sdk.Initialize("app");
        sdk.RewardBasedVideo().LoadAd({}, "video");
        steps(70);
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i)
            world.step(1.0f / 60);
    }
    // Press and release are both queued before one step, so a single frame sees the complete
    // click.
    void tapMiddle() {
        input.pointerDown(0, {W / 2, H / 2});
        input.pointerUp(0, {W / 2, H / 2});
        steps(1);
    }
};

TEST(HouseAdsSdk, TheGamesButtonsTakeNoPressesWhileAnAdFillsTheScreen) {
    GameUnderAVideo g;
    ASSERT_TRUE(g.sdk.RewardBasedVideo().IsLoaded());
    g.sdk.RewardBasedVideo().Show();
    g.tapMiddle();
    EXPECT_EQ(g.clicks, 0);
    // Keys reach neither the game's focus nor its back key.
    g.steps(1);
    // With the focus on the panel, a Submit that got through would press its button and raise the
    // count.
    g.ui.setFocus(&g.panel);
    g.input.pressNav(engine::NavKey::Back);
    g.input.pressNav(engine::NavKey::Submit);
    g.steps(1);
    EXPECT_FALSE(g.input.backPressed());
    EXPECT_EQ(g.clicks, 0);
    EXPECT_EQ(g.sdk.showing(), HouseAdsSdk::Showing::Nothing) << "the keys skipped the video";
    // The same tap that was swallowed under the video now counts, so the game has its input back.
    g.tapMiddle();
    EXPECT_EQ(g.clicks, 1);
}

TEST(HouseAdsSdk, AVideoPlayedToItsEndLeavesTheGameItsInput) {
    GameUnderAVideo g;
    g.sdk.RewardBasedVideo().Show();
    // 300 frames make up the five seconds the video runs.
    g.steps(5 * 60);
    ASSERT_EQ(g.sdk.showing(), HouseAdsSdk::Showing::Nothing);
    g.tapMiddle();
    EXPECT_EQ(g.clicks, 1);
}

} // namespace
