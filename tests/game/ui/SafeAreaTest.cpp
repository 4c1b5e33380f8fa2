// A notch, round corners or a home indicator: the score bar, the pause button,
// every button and label of the menu and the panels, and the banner keep
// inside the edges the device reports, at any shape and in a centred column;
// the player's car stays above the banner.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>

#include "engine/core/World.h"
#include "engine/platform/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/HeadlessGame.h"
#include "game/core/GameManager.h"
#include "game/frontend/AdsManager.h"
#include "game/services/AdsSetup.h"
#include "game/ui/GUIManager.h"
#include "tests/game/ui/Misplaced.h"

namespace {

struct Device {
    const char* name;
    int width, height;
    engine::Screen::Insets insets;   // as the platform reports them for the window
    engine::Screen::Insets expected; // what of them falls on the game's screen
    friend void PrintTo(const Device& d, std::ostream* os) { *os << d.name; }
};

using testsupport::Banner;
using testsupport::Misplaced;

// The banner's dark strip in the drawn frame, at the screen's left edge, `y` pixels up.
bool BannerAt(HeadlessGame& g, float y) {
    const engine::Screen& s = g.world().screen();
    engine::Renderer& r = *g.engine().renderer();
    r.invalidate();
    r.render(g.world());
    const engine::Bitmap b = r.capture();
    const int x = (b.width == s.windowWidth ? s.left : 0) + 3;
    const engine::Rgba p = b.pixel(x, static_cast<int>(y));
    return std::abs(p.r - 20) < 12 && std::abs(p.g - 23) < 12 && std::abs(p.b - 41) < 12;
}

class SafeArea : public testsupport::WithHouseBanner<Device> {};

TEST_P(SafeArea, TheInterfaceAndTheBannerKeepClearOfTheDevicesEdges) {
    const Device d = GetParam();
    HeadlessGame g({.scene = 0, .width = d.width, .height = d.height, .drawing = true});
    g.world().screen().windowSafe = d.insets;
    ASSERT_TRUE(g.until([] { return Banner() > 0; }, 5)) << "no banner";
    const engine::Screen& s = g.world().screen();
    EXPECT_EQ(s.safe.top, d.expected.top);
    EXPECT_EQ(s.safe.right, d.expected.right);
    EXPECT_EQ(s.safe.bottom, d.expected.bottom);
    EXPECT_EQ(s.safe.left, d.expected.left);
    EXPECT_EQ(Misplaced(g, "menu"), "");
    EXPECT_TRUE(BannerAt(g, s.safe.bottom + Banner() / 2)) << "the banner sits on the home indicator's edge";
    if (s.safe.bottom >= 2) {
        EXPECT_FALSE(BannerAt(g, s.safe.bottom / 2)) << "the banner reaches under it";
    }

    g.loadScene(1);
    ASSERT_TRUE(g.until([] { return GameManager::Instance && GameManager::Instance->GetGameState(); }, 15));
    g.seconds(2);
    ASSERT_TRUE(g.shown("PauseButton"));
    EXPECT_EQ(Misplaced(g, "race"), ""); // the score bar and the pause button among them
    ASSERT_TRUE(g.click("PauseButton"));
    g.frames(2);
    ASSERT_TRUE(g.shown("PausePanel"));
    EXPECT_EQ(Misplaced(g, "pause panel"), "");
    ASSERT_TRUE(g.click("ResumeButton"));
    g.frames(2);
    GUIManager::Instance->ShowGameOverPanel();
    g.frames(2);
    ASSERT_TRUE(g.shown("GameOverPanel"));
    EXPECT_EQ(Misplaced(g, "game-over panel"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Devices, SafeArea,
    ::testing::Values(Device{"NotchAndHomeIndicator", 1170, 2532, {141, 0, 102, 0}, {141, 0, 102, 0}},
                      // Held sideways: the notch is at a side, beside the centred column, not over it.
                      Device{"SidewaysBesideTheColumn", 2532, 1170, {0, 141, 63, 141}, {0, 0, 63, 0}},
                      Device{"RoundCornersAtTheSides", 720, 1280, {24, 40, 24, 40}, {24, 40, 24, 40}}),
    [](const auto& i) { return std::string(i.param.name); });

} // namespace
