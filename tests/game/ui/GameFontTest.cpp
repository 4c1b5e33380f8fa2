// The game's font is cut to the game's own characters (tools/make-game-font.py):
// every text the game shows must be in it, or it would be drawn in the
// machine's fonts instead.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/render/FallbackText.h"
#include "engine/render/Renderer.h"
#include "game/HeadlessGame.h"
#include "game/core/GameManager.h"
#include "game/frontend/AdsManager.h"
#include "game/services/AdsSetup.h"
#include "game/services/HouseAdsSdk.h"

namespace {

void Strings(const engine::Json& j, std::vector<std::string>& out) {
    if (j.is_string())
        out.push_back(j.get<std::string>());
    else if (j.is_structured())
        for (const auto& v : j)
            Strings(v, out);
}

std::string Utf8(char32_t c) {
    std::string s;
    const auto u = static_cast<uint32_t>(c);
    if (u < 0x80) {
        s += static_cast<char>(u);
    } else if (u < 0x800) {
        s += static_cast<char>(0xC0 | (u >> 6));
        s += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        s += static_cast<char>(0xE0 | (u >> 12));
        s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (u >> 18));
        s += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (u & 0x3F));
    }
    return s;
}

std::string Hex(char32_t c) {
    char b[16];
    std::snprintf(b, sizeof b, "U+%04X", static_cast<unsigned>(c));
    return b;
}

// Scenes, templates and settings: labels, and whatever string a later change
// may put on the screen.
TEST(GameFont, HoldsEveryCharacterOfTheGameData) {
    HeadlessGame g({.scene = 0, .width = 270, .height = 480, .drawing = true});
    g.frames(1);
    engine::Renderer& r = *g.engine().renderer();
    size_t files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(GameDataFolder())) {
        if (e.path().extension() != ".json") continue;
        ++files;
        std::vector<std::string> texts;
        Strings(engine::AssetStore::ReadJsonFile(e.path()), texts);
        for (const std::string& t : texts)
            for (char32_t c : engine::CodePoints(t))
                EXPECT_TRUE(r.fontHas(Utf8(c))) << Hex(c) << " of \"" << t << "\" in " << e.path().filename();
    }
    EXPECT_GT(files, 20u);
    // The margin beyond them: names typed in Latin-1, and the usual marks.
    for (char32_t c : std::u32string(U"0123456789 ÀÉÑÖßàéñöÿ€—–…’“”•"))
        EXPECT_TRUE(r.fontHas(Utf8(c))) << Hex(c);
}

// What the code puts on the screen: the menu and its hints, both house ads,
// a race with its read-outs, the pause panel, the out-of-fuel box and the
// game-over panel. Not one line of it needs the machine's fonts.
TEST(GameFont, EveryScreenOfARunIsDrawnInIt) {
    ASSERT_TRUE(ConfigureAds("house"));
    HeadlessGame g({.scene = 0, .width = 270, .height = 480, .drawing = true});
    engine::Renderer& r = *g.engine().renderer();
    // Headless frames are drawn only when asked: a few times a second here.
    auto watch = [&](double s) {
        for (int f = 0; f < static_cast<int>(s * 60); ++f) {
            g.frames(1);
            if (f % 10 == 0) r.render(g.world());
        }
    };
    g.seconds(45); // the ads loaded, and past the least time between two interstitials
    watch(1);      // the menu under its banner
    ASSERT_NE(AdsManager::Instance, nullptr);
    AdsManager::Instance->ShowInterstitial(0);
    watch(6);
    const engine::Rect close = ads::HouseAdsSdk::CloseButtonRect(270, 480);
    g.tap({close.x + close.width / 2, close.y + close.height / 2});
    watch(1);
    AdsManager::Instance->ShowRewardBasedVideo();
    watch(6);
    const size_t menuLines = r.textCacheSize();
    g.loadScene(1);
    watch(12);
    ASSERT_TRUE(g.click("PauseButton"));
    watch(1);
    ASSERT_TRUE(g.click("ResumeButton"));
    watch(1);
    ASSERT_NE(GameManager::Instance.get(), nullptr);
    GameManager::Instance->GameOver();
    for (int i = 0; i < 60 * 30 && !g.shown("GameOverPanel"); i += 10)
        watch(10.0 / 60);
    ASSERT_TRUE(g.shown("GameOverPanel"));
    watch(1);
    EXPECT_GT(menuLines, 10u) << "the texts were drawn";
    EXPECT_GT(r.textCacheSize(), 10u);
    EXPECT_EQ(r.fallbackTextLines(), 0u);
    ConfigureAds("off");
}

} // namespace
