// Meant for the thread-sanitizer build too: the SDK raises its events on its
// own thread while the main loop runs the per-frame step and asks for ads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/core/World.h"
#include "game/frontend/AdsManager.h"
#include "tests/support/ScriptedAdsSdk.h"
#include "tests/support/Seams.h"

namespace {

TEST(AdsManagerThreads, EventsFromAnotherThreadReachTheGameThroughTheFrameStep) {
    engine::World world;
    auto sdk = std::make_shared<ads::ScriptedAdsSdk>();
    int relives = 0, others = 0;
    testsupport::Seams seams;
    seams.adsIdentifiers({"app", "banner", "inter", "video"}, {});
    seams.ads([&] { return sdk; });
    seams.adsCalls({[&] { ++others; }, [&] { ++others; }, [&] { ++relives; }});

    auto& ads = world.CreateObject("Ads").AddComponent<AdsManager>();
    world.AwakePending();
    for (int i = 0; i < 46 * 60; ++i)
        world.step(1.0f / 60); // past the first 45 s

    // First only events whose handlers just set flags, against the bare frame
    // step: nothing orders the handlers' writes before the step's reads, so a
    // flag that is not atomic shows up as a race. Then every event, closes
    // included, while the race interface asks for ads each frame.
    enum Phase { FlagsOnly, Everything, Stop };
    std::atomic<int> phase{FlagsOnly};
    std::atomic<int> rounds{0};
    std::thread network([&] {
        while (phase != Stop) {
            const bool closes = phase == Everything;
            sdk->banner()->Fail();
            sdk->banner()->Succeed();
            auto inter = sdk->interstitial();
            inter->Fail();
            inter->Succeed();
            if (closes) {
                inter->Open();
                inter->Close(); // asks for a new interstitial from this thread
            }
            sdk->video().Fail();
            sdk->video().Succeed();
            sdk->video().Open();
            sdk->video().Earn();
            if (closes) sdk->video().Close();
            rounds.fetch_add(1, std::memory_order_relaxed);
        }
    });
    while (rounds.load(std::memory_order_relaxed) == 0)
        std::this_thread::yield();
    for (int f = 0; f < 9000; ++f)
        world.step(1.0f / 60); // every retry period comes round
    phase = Everything;
    const int before = rounds.load(std::memory_order_relaxed);
    for (int f = 0; f < 600 || rounds.load(std::memory_order_relaxed) < before + 50; ++f) {
        world.step(1.0f / 60);
        ads.ShowInterstitial(0);
        (void)ads.GetBannerHeight();
        if (ads.GetRewardBasedVideoLoadedState()) ads.ShowRewardBasedVideo();
    }
    phase = Stop;
    network.join();
    world.step(1.0f / 60);
    const int settled = relives;
    world.step(1.0f / 60);

    EXPECT_GE(relives, 1);
    EXPECT_LE(relives, rounds.load()) << "each close turns into at most one continue";
    EXPECT_EQ(relives, settled) << "every pending flag was handled within one frame";
    EXPECT_GE(others, 600) << "each interstitial request ran its action";
}

} // namespace
