#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/platform/Engine.h"
#include "engine/render/Renderer.h"
#include "game/GameComponents.h"
#include "game/HeadlessGame.h"
#include "game/core/SaveManager.h"
#include "game/frontend/OptimizePerformance.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(OptimizePerformance, EveryCopySetsTheFrameRateAndOnlyTheFirstStays) {
    engine::World world;
    world.screen().vSyncCount = 1;
    world.screen().targetFrameRate = 30;
    auto& first = world.CreateObject("Housekeeping").AddComponent<OptimizePerformance>();
    world.AwakePending();
    EXPECT_EQ(world.screen().vSyncCount, 0);
    EXPECT_EQ(world.screen().targetFrameRate, 60);

    world.screen().vSyncCount = 1;
    world.CreateObject("HousekeepingCopy").AddComponent<OptimizePerformance>();
    world.AwakePending();
    EXPECT_EQ(world.screen().vSyncCount, 0);
    world.step(1.0f / 60);
    EXPECT_EQ(world.Find("HousekeepingCopy"), nullptr);
    EXPECT_EQ(OptimizePerformance::Instance.get(), &first);
}

// The menu's housekeeping as the window's renderer reports it, not the
// setting: drawing without vsync, the loop holding 60 frames a second.
TEST(OptimizePerformance, TheMenuMakesTheWindowDrawWithoutVsync) {
    ResetGameProcessState(1);
    testsupport::TempFolder save;
    {
        engine::EngineOptions o;
        o.width = 90;
        o.height = 160;
        o.sound = engine::EngineOptions::Sound::Silent;
        o.gameData = GameDataFolder();
        engine::Engine e(o);
        RegisterGameComponents();
        SaveManager::UseDataFolder(save.path);
        ASSERT_NE(e.renderer(), nullptr);
        ASSERT_TRUE(e.renderer()->vsync()) << "a window starts with vsync";
        e.world().LoadSceneNow(0);
        e.step(1.0f / 60);
        EXPECT_FALSE(e.renderer()->vsync());
        EXPECT_FALSE(e.vsync());
        EXPECT_EQ(e.world().screen().targetFrameRate, 60);
    }
    SaveManager::ResetForTests(); // lets go of the folder before it is removed
}

} // namespace

namespace {

// The menu lets go of what the race drew at the end of its very first frame,
// not a frame later.
TEST(OptimizePerformance, TheMenusFirstFrameEndsWithTheRacesSpritesLetGo) {
    HeadlessGame g({.scene = 1, .drawing = true});
    g.frames(3);
    engine::Renderer& r = *g.engine().renderer();
    r.render(g.world());
    const size_t racing = r.textureCount();
    ASSERT_GT(racing, 0u);
    g.loadScene(0);
    const size_t kept = r.textureCount();
    g.frames(1);
    EXPECT_LT(r.textureCount(), kept) << "the race's sprites go with the menu's first frame";
}

} // namespace
