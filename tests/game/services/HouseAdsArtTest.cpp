// The house ads as a player sees them: a scene that moves, and the player's
// own best score. KESTRUN_AD_SHOTS=DIR keeps each shape's pictures there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/Bitmap.h"
#include "engine/render/Renderer.h"
#include "game/HeadlessGame.h"
#include "game/core/SaveManager.h"
#include "game/frontend/AdsManager.h"
#include "game/services/AdsSetup.h"
#include "game/services/HouseAdsArt.h"

namespace {

int Differing(const engine::Bitmap& a, const engine::Bitmap& b) {
    int n = 0;
    for (size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i)
        n += a.rgba[i] != b.rgba[i];
    return n;
}

void Keep(const engine::Bitmap& b, const std::string& name) {
    if (const char* dir = std::getenv("KESTRUN_AD_SHOTS")) {
        std::filesystem::create_directories(dir);
        b.savePng(std::filesystem::path(dir) / (name + ".png"));
    }
}

struct Shape {
    int width, height;
};

// Through the game's own ads component and the network's screen.
TEST(HouseAdsArt, BothAdsMoveWhileTheyShow) {
    for (const Shape s : {Shape{1080, 1920}, Shape{360, 1020}, Shape{1200, 600}}) {
        const std::string shape = std::to_string(s.width) + "x" + std::to_string(s.height);
        SCOPED_TRACE(shape);
        ASSERT_TRUE(ConfigureAds("house"));
        HeadlessGame g({.scene = 0, .width = s.width, .height = s.height, .drawing = true});
        SaveManager::highScore = 4250;
        g.seconds(46); // loaded, and past the least time between two interstitials
        ASSERT_NE(AdsManager::Instance, nullptr);
        for (const char* kind : {"interstitial", "video"}) {
            SCOPED_TRACE(kind);
            if (std::string(kind) == "video")
                AdsManager::Instance->ShowRewardBasedVideo();
            else
                AdsManager::Instance->ShowInterstitial(0);
            g.frames(60);
            const engine::Bitmap a = g.engine().renderer()->capture();
            g.frames(20);
            const engine::Bitmap b = g.engine().renderer()->capture();
            Keep(b, std::string("ad-") + kind + "-" + shape);
            EXPECT_GT(Differing(a, b), static_cast<int>(a.rgba.size() / 100)) << "a still picture";
            g.frames(3 * 60); // the close button shows
            Keep(g.engine().renderer()->capture(), std::string("ad-") + kind + "-" + shape + "-later");
            g.frames(60); // the video's end
            if (std::string(kind) == "interstitial") g.pressNav(engine::NavKey::Back);
            g.frames(2);
        }
    }
    ConfigureAds("off");
}

// The same moment of the same interstitial, for players of two best scores.
TEST(HouseAdsArt, ShowsThePlayersBestScore) {
    auto shot = [](int best) {
        EXPECT_TRUE(ConfigureAds("house"));
        HeadlessGame g({.scene = 0, .width = 540, .height = 960, .drawing = true});
        SaveManager::highScore = best;
        g.seconds(46);
        AdsManager::Instance->ShowInterstitial(0);
        g.frames(60);
        return g.engine().renderer()->capture();
    };
    EXPECT_EQ(ads::BestScoreDigits(4250), "004250");
    const engine::Bitmap shown = shot(4250);
    EXPECT_EQ(Differing(shown, shot(4250)), 0);
    EXPECT_GT(Differing(shown, shot(4258)), 0) << "the digits follow the score";
    ConfigureAds("off");
}

} // namespace
