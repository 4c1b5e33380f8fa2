/*
 * Follows settings from their file or from code into the running game. ApplyServiceSettings hands
 * them to the services, and an AdsManager made afterwards in a fresh world shows by its loaded
 * state, or by the scripted SDK's record of calls, which network and identifiers it was given. The
 * settings therefore have to be applied before each world is built.
 */
#include <gtest/gtest.h>

#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/platform/Engine.h"
#include "game/HeadlessGame.h"
#include "game/core/Constant.h"
#include "game/core/SaveManager.h"
#include "game/frontend/AdsManager.h"
#include "game/services/AdsSetup.h"
#include "game/services/ServiceSettings.h"
#include "tests/support/ScriptedAdsSdk.h"
#include "tests/support/Seams.h"

namespace {

TEST(ServiceSettings, TheShippedSettingsAskNoFeedServer) {
    // A placeholder address would cost every launch a lookup and a log line.
    engine::Settings s;
    EXPECT_EQ(s.load(GameDataFolder() / "settings.json", ""), "");
    EXPECT_EQ(s.getString("urlServer", "missing"), "");
}

TEST(ServiceSettings, SettingsFeedTheServicesAndTheCommandLineChoosesTheNetwork) {
    testsupport::Seams seams;
    engine::Settings s;
    s.set("storeLink", "https://kestrun.example.com/store/v2");
    s.set("ads", {{"mode", "off"}, {"androidAppId", "kestrun-house-app-test"}, {"androidBannerId", "b"}});

    ApplyServiceSettings(s, "");
    EXPECT_EQ(Constant::game, "https://kestrun.example.com/store/v2");
    {
        engine::World world; // "off": no network at all
        auto& a = world.CreateObject("Ads").AddComponent<AdsManager>();
        world.AwakePending();
        // 90 steps are 1.5 s, the same wait the house network gets below, so "not loaded" here
        // cannot merely mean "too early".
        for (int i = 0; i < 90; ++i)
            world.step(1.0f / 60);
        EXPECT_FALSE(a.GetRewardBasedVideoLoadedState());
        EXPECT_EQ(a.GetBannerHeight(), 0.0f);
    }

    // The settings still say mode "off"; the loaded video below shows that the second argument
    // overrides it.
    ApplyServiceSettings(s, "house");
    {
        engine::World world;
        auto& a = world.CreateObject("Ads").AddComponent<AdsManager>();
        world.AwakePending();
        for (int i = 0; i < 90; ++i)
            world.step(1.0f / 60);
        EXPECT_TRUE(a.GetRewardBasedVideoLoadedState());
    }

    // The identifiers reach the SDK.
    auto sdk = std::make_shared<ads::ScriptedAdsSdk>();
    seams.ads([&] { return sdk; });
    {
        engine::World world;
        world.CreateObject("Ads").AddComponent<AdsManager>();
        world.AwakePending();
        world.step(1.0f / 60);
    }
    // Exact counts: one start with the app id and one banner with the id "b", both from the "ads"
    // settings above.
    EXPECT_EQ(sdk->count("initialise kestrun-house-app-test"), 1u);
    EXPECT_EQ(sdk->count("banner.create b adaptive-full-width bottom"), 1u);
}

} // namespace
