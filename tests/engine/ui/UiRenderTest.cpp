#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/Printers.h"
#include "tests/support/TempFolder.h"

using namespace engine;

namespace {

// 180x320 on black with a red 2x2-unit sprite in the middle and a canvas laid
// out for 360x640 (so half a pixel a unit).
struct UiRenderTest : ::testing::Test {
    // The renderer and the UI system are declared before the world because members are destroyed
    // in reverse order: the world, which was given bare pointers to both, goes first.
    std::unique_ptr<Renderer> r = Renderer::Offscreen(180, 320);
    UiSystem ui;
    World w;
    GameObject* canvas = nullptr;

    void SetUp() override {
        w.addModule(r.get());
        w.addModule(&ui);
        auto& cam = w.CreateObject("camera").AddComponent<Camera>();
        cam.backgroundColor = {0, 0, 0, 1};
        w.CreateObject("red").AddComponent<SpriteRenderer>().color = Color::red();
        canvas = &w.CreateObject("canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>().referenceResolution = {360, 640};
    }
    // Anchors are fractions of the canvas. With equal anchors sizeDelta is the whole size in
    // units; from {0, 0} to {1, 1} a zero sizeDelta fills the canvas.
    GameObject& element(const char* name, Vec2 anchorMin, Vec2 anchorMax, Vec2 sizeDelta, Vec2 pos = {}) {
        GameObject& o = w.CreateObject(name, &canvas->transform());
        auto& rt = o.AddComponent<RectTransform>();
        rt.anchorMin = anchorMin;
        rt.anchorMax = anchorMax;
        rt.sizeDelta = sizeDelta;
        rt.anchoredPosition = pos;
        return o;
    }
    Text& label(const std::string& s, TextAnchor a) {
        auto& t = element("label", {0, 0}, {1, 1}, {0, 0}).AddComponent<Text>();
        t.text = s;
        t.fontSize = 60;
        t.color = Color::white();
        t.alignment = a;
        return t;
    }
    // Pixels that are mostly white, in [x0, x1) x [y0, y1) of the last frame.
    static int White(const Bitmap& b, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Rgba p = b.pixel(x, y);
                // The comparison adds 0 or 1. The red sprite fails on green and blue, so it never
                // counts as text.
                n += p.r > 200 && p.g > 200 && p.b > 200;
            }
        return n;
    }
};

TEST_F(UiRenderTest, LabelsDrawOverTheWorldWhereTheirAlignmentPutsThem) {
    label("HI", TextAnchor::UpperLeft);
    w.step(1.0f / 60);
    testsupport::TempFolder dir;
    ASSERT_TRUE(r->saveScreenshot(dir / "label.png"));
    std::optional<Bitmap> png = Bitmap::LoadPng(dir / "label.png");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->pixel(90, 160), (Rgba{255, 0, 0, 255}));
    EXPECT_GT(White(*png, 0, 280, 60, 320), 40); // top left, 30 px high glyphs
    // This area and the next are everything outside the box above, so one stray white pixel fails.
    EXPECT_EQ(White(*png, 60, 0, 180, 320), 0);
    EXPECT_EQ(White(*png, 0, 0, 60, 280), 0);

    w.FindComponent<Text>()->alignment = TextAnchor::LowerRight;
    w.step(1.0f / 60);
    Bitmap b = r->capture();
    EXPECT_GT(White(b, 120, 0, 180, 40), 40);
    EXPECT_EQ(White(b, 0, 40, 180, 320), 0);
}

TEST_F(UiRenderTest, LongTextWrapsInsideItsRectangle) {
    auto& t = element("narrow", {0.5f, 0.5f}, {0.5f, 0.5f}, {120, 600}).AddComponent<Text>();
    t.text = "AB CD EF";
    t.fontSize = 40;
    t.color = Color::white();
    t.alignment = TextAnchor::MiddleCenter;
    w.step(1.0f / 60);
    Bitmap b = r->capture();
    // 60 px wide on screen: one pair a line, three lines stacked.
    EXPECT_EQ(White(b, 0, 0, 60, 320) + White(b, 120, 0, 180, 320), 0);
    for (int line : {0, 1, 2}) {
        // Gives centres 185, 160 and 135; the 16 px bands around them do not overlap.
        int y = 160 + 25 - line * 25; // about 25 px a line at 20 px text
        EXPECT_GT(White(b, 60, y - 8, 120, y + 8), 10) << "line " << line;
    }
}

TEST_F(UiRenderTest, ImagesFillTheirRectangleOrPartOfIt) {
    // The bar spans 0..200 by 0..40 units, which is 100x20 px. Half filled it ends at x = 50, so
    // 25 is green and 75 is background.
    auto& bar = element("bar", {0, 0}, {0, 0}, {200, 40}, {100, 20}).AddComponent<Image>();
    bar.color = {0, 1, 0, 1};
    bar.fillAmount = 0.5f;
    // Hung from the top right corner, the dot covers 160..180 by 300..320 px. Pixel (161, 301)
    // lies about 12 px from its centre, beyond the 10 px radius.
    auto& tinted = element("dot", {1, 1}, {1, 1}, {40, 40}, {-20, -20}).AddComponent<Image>();
    tinted.sprite = "circle";
    tinted.color = {0, 0, 1, 1};
    w.step(1.0f / 60);
    Bitmap b = r->capture();
    EXPECT_EQ(b.pixel(25, 10), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(b.pixel(75, 10), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(b.pixel(170, 310), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(b.pixel(161, 301), (Rgba{0, 0, 0, 255})); // the disc's corner stays clear
}

TEST_F(UiRenderTest, ALabelChangingEveryFrameKeepsTheTextCacheBounded) {
    Text& t = label("", TextAnchor::MiddleCenter);
    t.fontSize = 20;
    // 900 different strings against a limit of 520 entries, so older ones have to be dropped on
    // the way.
    for (int i = 0; i < 900; ++i) {
        t.text = std::to_string(i);
        w.step(1.0f / 60);
    }
    EXPECT_LE(r->textCacheSize(), 520u);
    EXPECT_GE(r->textCacheSize(), 1u);
}

TEST_F(UiRenderTest, FontsOfSizesNoLongerDrawnAreLetGo) {
    Text& t = label("GO", TextAnchor::MiddleCenter);
    // A size animated frame by frame opens a font at each: only a few stay open.
    for (int i = 0; i < 100; ++i) {
        t.fontSize = 10.0f + static_cast<float>(i);
        w.step(1.0f / 60);
        ASSERT_LE(r->cacheSizes().fonts, 17u) << "frame " << i;
    }
    // Settled on one size, the others go in a few seconds.
    for (int i = 0; i < 400; ++i) {
        t.text = std::to_string(i % 2); // a frame to draw each time
        w.step(1.0f / 60);
    }
    EXPECT_EQ(r->cacheSizes().fonts, 1u);
    Bitmap b = r->capture();
    EXPECT_GT(White(b, 0, 0, b.width, b.height), 10); // the last size still draws
}

} // namespace
