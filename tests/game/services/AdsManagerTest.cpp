/*
 * Runs the ads component in a bare world against a scripted SDK that records calls and lets a test
 * decide when an ad loads, fails, opens, pays its reward or closes. The fixture routes the
 * component's follow-up actions into a list of names, so a test sees both what was asked of the
 * SDK and what the game was told to do next. Time passes only through stepped frames of 1/60 s.
 * Retries follow the frame count, while the gap between interstitials follows scaled game time, so
 * tests step to exact frames or pause the clock.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "game/frontend/AdsManager.h"
#include "tests/support/ScriptedAdsSdk.h"
#include "tests/support/Seams.h"

namespace {

constexpr float kFrame = 1.0f / 60;

struct AdsManagerTest : ::testing::Test {
    engine::World world;
    // Shared with the component through the seam below, so answers given here reach the ads it
    // created. 90 is the banner height the script reports.
    std::shared_ptr<ads::ScriptedAdsSdk> sdk = std::make_shared<ads::ScriptedAdsSdk>(90.0f);
    std::vector<std::string> actions;
    testsupport::Seams seams;

    void SetUp() override {
        // Two sets of identifiers, told apart by their endings; the tests expect the "-a" set in
        // the SDK calls.
        seams.adsIdentifiers({"app-a", "banner-a", "inter-a", "video-a"},
                             {"app-i", "banner-i", "inter-i", "video-i"});
        seams.ads([this] { return sdk; });
        // The order matters: ShowInterstitial(0) leads to the first action and ShowInterstitial(1)
        // to the second, while a video ends in the third or, without its reward, the second.
        seams.adsCalls({[this] { actions.push_back("nextCourse"); },
                        [this] { actions.push_back("gameOver"); }, [this] { actions.push_back("relive"); }});
    }

    AdsManager& Make(const std::string& name = "Ads", const engine::Json& fields = engine::Json::object()) {
        auto& a = world.CreateObject(name).AddComponent<AdsManager>();
        // Fields are read before AwakePending, so the component already has its settings when it
        // wakes. Nothing is requested from the SDK until the first frame.
        if (!fields.empty()) {
            engine::LoadContext ctx;
            engine::ReadFields(fields, a, ctx);
        }
        world.AwakePending();
        return a;
    }
    // Started, with every first load answered.
    AdsManager& Started(bool banner, bool interstitial, bool video) {
        AdsManager& a = Make();
        // The first frame creates the banner and the interstitial; before it there would be
        // nothing to answer.
        Frames(1);
        banner ? sdk->banner()->Succeed() : sdk->banner()->Fail();
        interstitial ? sdk->interstitial()->Succeed() : sdk->interstitial()->Fail();
        video ? sdk->video().Succeed() : sdk->video().Fail();
        return a;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.step(kFrame);
    }
    // Frame count since start, as the component's own counter sees it.
    void UntilFrame(uint64_t f) { Frames(static_cast<int>(f - world.time().frameCount)); }
    size_t Count(const std::string& call) const { return sdk->count(call); }
};

TEST_F(AdsManagerTest, StartInitialisesThenRequestsEveryKindInOrderWithTheTestDevice) {
    // A development build adds the device id to each load request. Both ids are given, so the
    // expected calls also show that the Android one is used.
    Make("Ads",
         {{"developmentBuild", true}, {"androidDeviceTestId", "DEV-1"}, {"iOSDeviceTestId", "DEV-IOS"}});
    Frames(1);
    EXPECT_EQ(sdk->calls(), (std::vector<std::string>{
                                "initialise app-a",
                                "banner.create banner-a adaptive-full-width bottom",
                                "banner.load test=DEV-1",
                                "interstitial.create inter-a",
                                "interstitial.load test=DEV-1",
                                "video.load video-a test=DEV-1",
                            }));
}

TEST_F(AdsManagerTest, FailedRetryMeansNoFurtherRetryAndALoadClearsTheRetryFlag) {
    Started(false, true, true);
    const std::string create = "banner.create banner-a adaptive-full-width bottom";
    // Retries fall due at multiples of 1500 frames, 25 s apart. The failure came in frame 1, and
    // frame 1499 is the last that must stay quiet.
    UntilFrame(1499);
    EXPECT_EQ(Count(create), 1u);
    UntilFrame(1500);
    EXPECT_EQ(Count(create), 2u);
    EXPECT_EQ(Count("banner.destroy"), 1u);
    sdk->banner()->Fail();
    // Passes 3000, 4500 and 6000, three more chances at which a banner still marked for retry
    // would have been created again.
    UntilFrame(6000);
    EXPECT_EQ(Count(create), 2u) << "a failed retry leaves the banner resting";
    EXPECT_EQ(Count("interstitial.create inter-a"), 1u);
    EXPECT_EQ(Count("video.load video-a"), 1u);
}

TEST_F(AdsManagerTest, SuccessfulRetryClearsTheFlagSoALaterFailureIsRetried) {
    Started(false, true, true);
    const std::string create = "banner.create banner-a adaptive-full-width bottom";
    UntilFrame(1500);
    sdk->banner()->Succeed();
    UntilFrame(2000);
    // The wait runs to the next multiple of 1500, not 1500 frames from the failure: failing at
    // 2000, the banner is retried at 3000.
    sdk->banner()->Fail(); // a refresh that failed
    UntilFrame(2999);
    EXPECT_EQ(Count(create), 2u);
    UntilFrame(3000);
    EXPECT_EQ(Count(create), 3u);
}

TEST_F(AdsManagerTest, RetriesDueInTheSameFrameStartBannerFirst) {
    Started(true, true, true);
    // Between two retry points, 7500 and 9000, so all three failures wait for the same frame.
    UntilFrame(8000);
    sdk->banner()->Fail();
    sdk->interstitial()->Fail();
    sdk->video().Fail();
    // Forgets the calls made so far, so that the list compared below holds the retries alone.
    sdk->clearCalls();
    UntilFrame(8999);
    EXPECT_TRUE(sdk->calls().empty());
    UntilFrame(9000);
    // Banner and interstitial are destroyed and created anew, while the video is simply loaded
    // again. The loads name no test device because Make got no fields here.
    EXPECT_EQ(sdk->calls(), (std::vector<std::string>{
                                "banner.destroy",
                                "banner.create banner-a adaptive-full-width bottom",
                                "banner.load",
                                "interstitial.destroy",
                                "interstitial.create inter-a",
                                "interstitial.load",
                                "video.load video-a",
                            }));
}

TEST_F(AdsManagerTest, InterstitialsAreSpacedBy45SecondsOfGameTime) {
    AdsManager& a = Started(true, true, true);
    a.ShowInterstitial(0);
    EXPECT_EQ(actions, std::vector<std::string>{"nextCourse"}) << "nothing shown in the first 45 s";
    EXPECT_EQ(Count("interstitial.show"), 0u);

    // With the frame already run by Started this is just past 45 s, counted from the start because
    // nothing has been shown yet.
    Frames(45 * 60);
    actions.clear();
    a.ShowInterstitial(1);
    EXPECT_EQ(Count("interstitial.show"), 1u);
    sdk->interstitial()->Open();
    EXPECT_EQ(Count("banner.hide"), 1u);
    sdk->interstitial()->Close();
    EXPECT_EQ(Count("banner.show"), 1u);
    EXPECT_EQ(Count("interstitial.create inter-a"), 2u) << "a new one is asked for at the close";
    // Closing the ad does not run the action; it follows in the next frame, and the frame after
    // that must not repeat it.
    EXPECT_TRUE(actions.empty());
    Frames(1);
    EXPECT_EQ(actions, std::vector<std::string>{"gameOver"});
    Frames(1);
    EXPECT_EQ(actions.size(), 1u);

    // Answers the request made at the close, so a loaded ad is ready and the time gap alone
    // decides what follows.
    sdk->interstitial()->Succeed();
    actions.clear();
    Frames(30 * 60);
    a.ShowInterstitial(0);
    EXPECT_EQ(actions, std::vector<std::string>{"nextCourse"});
    world.time().timeScale = 0; // paused time does not count
    // Counted in real frames this would make 50 s since the last ad, enough for another; with the
    // time scale at 0 it stays at 30.
    Frames(20 * 60);
    a.ShowInterstitial(0);
    EXPECT_EQ(actions.size(), 2u);
    EXPECT_EQ(Count("interstitial.show"), 1u);
    world.time().timeScale = 1;
    // Completes the 45 s of running time: 30 before the pause and 15 after it, plus a frame of
    // margin.
    Frames(15 * 60 + 1);
    a.ShowInterstitial(0);
    EXPECT_EQ(Count("interstitial.show"), 2u);
    // Still the two actions of the refused requests; the one belonging to the ad now on screen
    // waits for its close.
    EXPECT_EQ(actions.size(), 2u);
}

TEST_F(AdsManagerTest, RewardedVideoClosedWithOrWithoutItsReward) {
    AdsManager& a = Started(true, true, true);
    EXPECT_TRUE(a.GetRewardBasedVideoLoadedState());
    a.ShowRewardBasedVideo();
    EXPECT_EQ(Count("video.show"), 1u);
    EXPECT_FALSE(a.GetRewardBasedVideoLoadedState()) << "the SDK's answer, not a flag";
    sdk->video().Open();
    sdk->video().Earn();
    sdk->video().Close();
    EXPECT_EQ(Count("video.load video-a"), 2u);
    EXPECT_TRUE(actions.empty());
    // As with interstitials, the action comes from a later frame and not from the close itself.
    Frames(3);
    EXPECT_EQ(actions, std::vector<std::string>{"relive"});

    // Opening clears the last video's reward: abandoned -> game over.
    actions.clear();
    // Loads the video requested at the previous close, without which the next show would fall
    // straight through to the game over.
    sdk->video().Succeed();
    a.ShowRewardBasedVideo();
    sdk->video().Open();
    sdk->video().Close();
    Frames(3);
    EXPECT_EQ(actions, std::vector<std::string>{"gameOver"});

    // Nothing loaded: the game-over panel at once, nothing shown.
    actions.clear();
    // The video asked for at the last close was never answered, so none is loaded and the action
    // runs inside the call.
    a.ShowRewardBasedVideo();
    EXPECT_EQ(actions, std::vector<std::string>{"gameOver"});
    EXPECT_EQ(Count("video.show"), 2u);
    // Gives a delayed second action time to appear; the count must stay at one.
    Frames(3);
    EXPECT_EQ(actions.size(), 1u);
}

TEST_F(AdsManagerTest, ASecondCopyDestroysItselfAndTheFirstCarriesOn) {
    AdsManager& first = Started(false, true, true);
    Frames(100);
    // The returned reference is dropped on purpose, since the copy destroys itself and is gone
    // after the next frame.
    Make("AdsCopy");
    Frames(1);
    EXPECT_EQ(world.Find("AdsCopy"), nullptr);
    EXPECT_EQ(AdsManager::Instance.get(), &first);
    // The copy must leave the SDK alone: a second initialise would mean it had started up before
    // removing itself.
    EXPECT_EQ(Count("initialise app-a"), 1u);
    UntilFrame(1500);
    EXPECT_EQ(Count("banner.create banner-a adaptive-full-width bottom"), 2u) << "its frame counter went on";
}

TEST_F(AdsManagerTest, WithoutAnSdkEveryAdIsMissing) {
    // Has to come before Make, so the component starts with no SDK to ask.
    seams.ads({});
    AdsManager& a = Make();
    // Beyond the 45 s gap, so the interstitial is refused because it is missing and not because it
    // is too early. It also passes the retry points at 1500 and 3000 frames.
    Frames(50 * 60);
    EXPECT_EQ(a.GetBannerHeight(), 0.0f);
    EXPECT_FALSE(a.GetRewardBasedVideoLoadedState());
    a.ShowInterstitial(0);
    a.ShowRewardBasedVideo();
    EXPECT_EQ(actions, (std::vector<std::string>{"nextCourse", "gameOver"}));
}

TEST_F(AdsManagerTest, TracesRequestsLoadsShowsClosesAndActions) {
    std::vector<std::string> lines;
    // Set before the component starts, to catch the requests of its first frame. Each line becomes
    // "event kind action", leaving out parts it lacks; an action that is not a string is skipped
    // because get<std::string> would throw on it.
    seams.trace([&](const engine::Json& j) {
        std::string s = j["event"].get<std::string>();
        if (j.contains("kind")) s += " " + j["kind"].get<std::string>();
        if (j.contains("action") && j["action"].is_string()) s += " " + j["action"].get<std::string>();
        lines.push_back(s);
    });
    AdsManager& a = Started(true, false, true);
    Frames(1);
    EXPECT_EQ(a.GetBannerHeight(), 90.0f);
    a.ShowRewardBasedVideo();
    sdk->video().Open();
    sdk->video().Earn();
    sdk->video().Close();
    Frames(1);
    // Looks for each line anywhere in the list, so neither the order nor additional lines matter.
    for (const char* want : {"adRequest banner", "adRequest interstitial", "adRequest video",
                             "adLoaded banner", "adFailed interstitial", "adLoaded video", "adShow video",
                             "adRewarded video", "adClosed video", "adAction relive"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << want;
}

} // namespace
