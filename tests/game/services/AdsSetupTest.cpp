// The house network as the game sets it up: in a window its interstitial waits
// for the player's close; only a run nobody watches closes it by itself.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "game/HeadlessGame.h"
#include "game/frontend/AdsManager.h"
#include "game/services/AdsSetup.h"
#include "tests/support/Seams.h"

namespace {

TEST(AdsSetup, TheInterstitialClosesByItselfOnlyWhenNobodyWatches) {
    for (const bool unwatched : {false, true}) {
        SCOPED_TRACE(unwatched ? "autopilot" : "a player");
        testsupport::Seams seams;
        ASSERT_TRUE(ConfigureAds("house"));
        SetAdsAutopilot(unwatched);
        HeadlessGame g({.scene = 0});
        g.seconds(46); // loaded, and past the least time between two interstitials
        ASSERT_NE(AdsManager::Instance, nullptr);
        AdsManager::Instance->ShowInterstitial(0);
        g.frames(2);
        const engine::Input& in = g.world().requireModule<engine::Input>();
        ASSERT_TRUE(in.captured()) << "the interstitial shows";
        g.seconds(10); // long past its close button's 3 s
        EXPECT_EQ(in.captured(), !unwatched);
    }
}

} // namespace
