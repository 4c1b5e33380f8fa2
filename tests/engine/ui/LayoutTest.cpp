/*
 * Checks where rectangles land on the screen, in pixels with y upwards from the bottom left, for
 * given anchors, pivots, offsets, parent scale and canvas scaling. Each test builds a small object
 * tree under a canvas, sets the fields and reads screenRect at once. The world is never stepped,
 * so the results must follow from the current fields and parents alone.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/Printers.h"

using namespace engine;

namespace {

struct LayoutCase {
    // Printed by PrintTo, so a failure names its case instead of dumping bytes.
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    Rect want;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.what;
}

class RectLayout : public ::testing::TestWithParam<LayoutCase> {};

// On a 1080x1920 screen at the reference resolution (one pixel a unit).
TEST_P(RectLayout, RectangleFollowsAnchorsPivotAndOffsets) {
    const LayoutCase& c = GetParam();
    World w;
    GameObject& root = w.CreateObject("canvas");
    root.AddComponent<Canvas>();
    root.AddComponent<CanvasScaler>();
    GameObject& o = w.CreateObject("item", &root.transform());
    auto& rt = o.AddComponent<RectTransform>();
    rt.anchorMin = c.anchorMin;
    rt.anchorMax = c.anchorMax;
    rt.pivot = c.pivot;
    rt.sizeDelta = c.sizeDelta;
    rt.anchoredPosition = c.anchoredPosition;
    Rect r = rt.screenRect();
    EXPECT_NEAR(r.x, c.want.x, 1e-3);
    EXPECT_NEAR(r.y, c.want.y, 1e-3);
    EXPECT_NEAR(r.width, c.want.width, 1e-3);
    EXPECT_NEAR(r.height, c.want.height, 1e-3);
}

// Size is the anchors' span of the parent plus sizeDelta. The pivot's fraction of the rectangle
// sits at the same fraction between the anchors, moved by anchoredPosition. For the left column
// the height is 1920 - 100 = 1820; its pivot is halfway up, at 960, so the bottom is 960 - 910 =
// 50.
INSTANTIATE_TEST_SUITE_P(
    Anchors, RectLayout,
    ::testing::Values(
        LayoutCase{"centre", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {200, 100}, {0, 0}, {440, 910, 200, 100}},
        LayoutCase{
            "centre moved", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {200, 100}, {30, -40}, {470, 870, 200, 100}},
        LayoutCase{
            "centre, left pivot", {.5f, .5f}, {.5f, .5f}, {0, .5f}, {200, 100}, {0, 0}, {540, 910, 200, 100}},
        LayoutCase{"stretch", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {0, 0, 1080, 1920}},
        LayoutCase{
            "stretch with margins", {0, 0}, {1, 1}, {.5f, .5f}, {-100, -200}, {0, 0}, {50, 100, 980, 1720}},
        LayoutCase{
            "stretch, low pivot, moved", {0, 0}, {1, 1}, {0, 0}, {-100, -200}, {10, 20}, {10, 20, 980, 1720}},
        LayoutCase{"top-right corner", {1, 1}, {1, 1}, {1, 1}, {300, 100}, {-20, -30}, {760, 1790, 300, 100}},
        LayoutCase{"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {50, 60}, {10, 20}, {10, 20, 50, 60}},
        LayoutCase{"top bar", {0, 1}, {1, 1}, {.5f, 1}, {0, 150}, {0, 0}, {0, 1770, 1080, 150}},
        LayoutCase{"left column", {0, 0}, {0, 1}, {0, .5f}, {120, -100}, {0, 0}, {0, 50, 120, 1820}}));

TEST(RectLayout, ChildrenLayOutInTheirParentAndItsScale) {
    World w;
    GameObject& root = w.CreateObject("canvas");
    root.AddComponent<Canvas>();
    GameObject& panel = w.CreateObject("panel", &root.transform());
    auto& pr = panel.AddComponent<RectTransform>();
    pr.sizeDelta = {400, 400};
    pr.anchoredPosition = {0, 100};
    GameObject& half = w.CreateObject("half", &panel.transform());
    auto& hr = half.AddComponent<RectTransform>();
    hr.anchorMin = {0, 0};
    hr.anchorMax = {0.5f, 1};
    hr.sizeDelta = {0, 0};
    // An object without a rectangle passes its parent's on.
    GameObject& group = w.CreateObject("group", &panel.transform());
    // Anchored to the panel's top-right corner, (740, 1260), through a group with no rectangle.
    // Its centre pivot puts half of its 20 units on each side, so it starts at (730, 1250).
    GameObject& dot = w.CreateObject("dot", &group.transform());
    auto& dr = dot.AddComponent<RectTransform>();
    dr.anchorMin = dr.anchorMax = {1, 1};
    dr.sizeDelta = {20, 20};

    // The anchors and pivot are left at their defaults, which centre the panel: 540 - 200 = 340,
    // and 960 + 100 - 200 = 860.
    EXPECT_EQ(pr.screenRect(), (Rect{340, 860, 400, 400}));
    EXPECT_EQ(hr.screenRect(), (Rect{340, 860, 200, 400}));
    EXPECT_EQ(dr.screenRect(), (Rect{730, 1250, 20, 20}));
    // Scaling the panel about its pivot (its centre) scales what it holds.
    panel.transform().setLocalScale({2, 2, 1});
    // The centre stays at (540, 1060) while the sides double to 800, so the corner moves to 540 -
    // 400 = 140 and 1060 - 400 = 660. The left half keeps that corner.
    EXPECT_EQ(pr.screenRect(), (Rect{140, 660, 800, 800}));
    EXPECT_EQ(hr.screenRect(), (Rect{140, 660, 400, 800}));
}

struct ScalerCase {
    const char* name;
    int screenW, screenH;
    // 0 follows the width ratio and 1 the height ratio; values between them blend the two.
    float match;
    float scale;
    Rect button; // 400x120, anchored bottom centre, 100 up
    friend void PrintTo(const ScalerCase& c, std::ostream* os) { *os << c.name; }
};

class Scaler : public ::testing::TestWithParam<ScalerCase> {};

TEST_P(Scaler, ScaleBlendsWidthAndHeightRatiosInLogSpace) {
    const ScalerCase& c = GetParam();
    World w;
    // The screen size has to be set before scaleFactor is read, as the ratios come from it.
    w.screen().width = c.screenW;
    w.screen().height = c.screenH;
    GameObject& root = w.CreateObject("canvas");
    Canvas& canvas = root.AddComponent<Canvas>();
    auto& cs = root.AddComponent<CanvasScaler>();
    cs.referenceResolution = {1080, 1920};
    cs.matchWidthOrHeight = c.match;
    // The scale is (width / 1080)^(1 - match) * (height / 1920)^match. At 1920x1080 halfway, 16/9
    // and 9/16 cancel to exactly 1, where a plain average would give about 1.17.
    EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-4);

    GameObject& b = w.CreateObject("button", &root.transform());
    auto& rt = b.AddComponent<RectTransform>();
    // Anchored to the bottom centre, so x is half the screen width less 200 * scale, and y is 100
    // * scale. At 1080x2520 by height, that is 540 - 262.5 = 277.5 and 131.25.
    rt.anchorMin = rt.anchorMax = {0.5f, 0};
    rt.pivot = {0.5f, 0};
    rt.sizeDelta = {400, 120};
    rt.anchoredPosition = {0, 100};
    Rect r = rt.screenRect();
    EXPECT_NEAR(r.x, c.button.x, 0.01);
    EXPECT_NEAR(r.y, c.button.y, 0.01);
    EXPECT_NEAR(r.width, c.button.width, 0.01);
    EXPECT_NEAR(r.height, c.button.height, 0.01);
}

// 720x1280 has the reference shape, so both ratios are 2/3 and match makes no difference. The
// taller and the landscape screens are where it shows.
INSTANTIATE_TEST_SUITE_P(
    Screens, Scaler,
    ::testing::Values(
        ScalerCase{"SmallPortraitByWidth", 720, 1280, 0, 2.0f / 3, {226.667f, 66.667f, 266.667f, 80}},
        ScalerCase{"SmallPortraitByHeight", 720, 1280, 1, 2.0f / 3, {226.667f, 66.667f, 266.667f, 80}},
        ScalerCase{"TallPortraitByWidth", 1080, 2520, 0, 1, {340, 100, 400, 120}},
        ScalerCase{"TallPortraitByHeight", 1080, 2520, 1, 1.3125f, {277.5f, 131.25f, 525, 157.5f}},
        ScalerCase{
            "TallPortraitHalfway", 1080, 2520, 0.5f, 1.145644f, {310.871f, 114.564f, 458.258f, 137.477f}},
        ScalerCase{"LandscapeByWidth", 1920, 1080, 0, 16.0f / 9, {604.444f, 177.778f, 711.111f, 213.333f}},
        ScalerCase{"LandscapeByHeight", 1920, 1080, 1, 0.5625f, {847.5f, 56.25f, 225, 67.5f}},
        ScalerCase{"LandscapeHalfway", 1920, 1080, 0.5f, 1, {760, 100, 400, 120}}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
