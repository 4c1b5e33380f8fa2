// Software drawing keeps sprites scaled to their drawn size and skips the
// clear under opaque sprites that cover the frame: neither may show a stale
// picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawLayer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/Printers.h"
#include "tests/support/TempFolder.h"

using namespace engine;

namespace {

// An opaque w x h PNG of one colour, as bytes.
std::string SolidPng(int w, int h, Rgba c) {
    Bitmap b;
    b.width = w;
    b.height = h;
    for (int i = 0; i < w * h; ++i)
        b.rgba.insert(b.rgba.end(), {c.r, c.g, c.b, c.a});
    testsupport::TempFolder dir;
    EXPECT_TRUE(b.savePng(dir / "drawn.png"));
    std::ifstream in(dir / "drawn.png", std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), {}};
}

struct ScaledDrawTest : ::testing::Test {
    std::unique_ptr<Renderer> r = Renderer::Offscreen(90, 160);
    World w;
    const Rgba background{0, 0, 64, 255};

    ScaledDrawTest() {
        w.addModule(r.get());
        auto& cam = w.CreateObject("camera").AddComponent<Camera>();
        cam.orthographicSize = 5; // 16 px a unit
        cam.backgroundColor = {0, 0, 64.0f / 255, 1};
    }
    Bitmap frame() {
        r->render(w);
        return r->capture();
    }
    SpriteRenderer& sprite(const std::string& name, Vec2 size) {
        auto& s = w.CreateObject(name).AddComponent<SpriteRenderer>();
        s.sprite = name;
        s.size = size;
        return s;
    }
};

TEST_F(ScaledDrawTest, AReplacedSpriteIsDrawnAnewAtEverySize) {
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255};
    ASSERT_TRUE(r->registerSprite("patch", SolidPng(4, 4, red)));
    SpriteRenderer& s = sprite("patch", {3, 3});
    Bitmap first = frame();
    EXPECT_EQ(first.pixel(45, 80), red);
    EXPECT_EQ(first.pixel(45 + 30, 80), background);
    ASSERT_TRUE(r->registerSprite("patch", SolidPng(4, 4, green)));
    EXPECT_EQ(frame().pixel(45, 80), green);
    s.size = {5, 5}; // another drawn size of the new picture
    Bitmap b = frame();
    EXPECT_EQ(b.pixel(45, 80), green);
    EXPECT_EQ(b.pixel(45 + 36, 80), green);
    EXPECT_EQ(b.pixel(45 + 42, 80), background);
}

TEST_F(ScaledDrawTest, ATintChangeShowsAtOnce) {
    ASSERT_TRUE(r->registerSprite("patch", SolidPng(4, 4, {255, 255, 255, 255})));
    SpriteRenderer& s = sprite("patch", {3, 3});
    s.color = {1, 0, 0, 1};
    EXPECT_EQ(frame().pixel(45, 80), (Rgba{255, 0, 0, 255}));
    s.color = {0, 0.5f, 1, 1};
    EXPECT_EQ(frame().pixel(45, 80), (Rgba{0, 128, 255, 255}));
}

TEST_F(ScaledDrawTest, TheBackgroundReturnsWhereACoveringSpriteLeaves) {
    const Rgba grey{90, 90, 90, 255};
    ASSERT_TRUE(r->registerSprite("wall", SolidPng(8, 8, grey)));
    SpriteRenderer& s = sprite("wall", {6, 10.5f}); // the whole 5.625 x 10 view
    Bitmap covered = frame();
    EXPECT_EQ(covered.pixel(0, 0), grey);
    EXPECT_EQ(covered.pixel(89, 159), grey);
    s.transform().setPosition({0, 3, 0}); // the bottom of the frame shows again
    Bitmap moved = frame();
    EXPECT_EQ(moved.pixel(45, 5), background);
    EXPECT_EQ(moved.pixel(45, 150), grey);
    s.color.a = 0.5f; // see-through: the clear is needed under it
    EXPECT_NE(frame().pixel(45, 150), grey);
}

TEST_F(ScaledDrawTest, ASpriteKeptAtItsSizeLetsItsPixelsGoAndDecodesThemForANewSize) {
    const Rgba red{255, 0, 0, 255};
    ASSERT_TRUE(r->registerSprite("patch", SolidPng(8, 8, red)));
    SpriteRenderer& s = sprite("patch", {3, 3});
    auto drawn = [&](int frames) {
        Bitmap b;
        for (int i = 0; i < frames; ++i) {
            r->invalidate(); // as if something else moved
            b = frame();
        }
        return b;
    };
    EXPECT_EQ(drawn(1).pixel(45, 80), red);
    EXPECT_GT(r->decodedBytes(), 0u);
    EXPECT_EQ(drawn(300).pixel(45, 80), red); // still drawn, from its scaled copy
    EXPECT_EQ(r->decodedBytes(), 0u);
    s.size = {5, 5};
    Bitmap b = drawn(1);
    EXPECT_EQ(b.pixel(45 + 36, 80), red);
    EXPECT_EQ(b.pixel(45 + 42, 80), background);
    EXPECT_GT(r->decodedBytes(), 0u);
}

TEST_F(ScaledDrawTest, ACopyAsLargeAsAPieceOfRoadGoesSoonAfterItLeavesASmallOneStays) {
    const Rgba red{255, 0, 0, 255};
    ASSERT_TRUE(r->registerSprite("road", SolidPng(8, 8, red)));
    ASSERT_TRUE(r->registerSprite("car", SolidPng(8, 8, red)));
    SpriteRenderer& road = sprite("road", {5, 10}); // 80 x 160 px: most of the screen
    SpriteRenderer& car = sprite("car", {1, 1});
    auto drawn = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            r->invalidate();
            frame();
        }
    };
    drawn(1);
    const size_t both = r->cacheSizes().scaledBytes;
    EXPECT_GE(both, 80u * 160 * 4);
    road.enabled = false;
    car.enabled = false;
    drawn(60); // a second: the screen's worth is gone, the car's copy kept
    const size_t left = r->cacheSizes().scaledBytes;
    EXPECT_GT(left, 0u);
    EXPECT_LT(left, 80u * 160);
    road.enabled = true;
    car.enabled = true;
    drawn(1);
    EXPECT_EQ(frame().pixel(45, 80), red); // made again as it was
    EXPECT_EQ(r->cacheSizes().scaledBytes, both);
}

// See-through drawing (a sprite's alpha kept in its scaled copy, a fill
// copied from a strip) blends as a blend should, and a new alpha shows at once.
struct BoxLayer : DrawLayer {
    Rect box;
    Color color;
    void drawLayer(World&, Renderer& r) override { r.fillRect(box, color); }
};

TEST_F(ScaledDrawTest, SeeThroughSpritesAndFillsBlendAndFollowTheirAlpha) {
    auto near = [](Rgba got, Rgba want) {
        return std::abs(got.r - want.r) <= 2 && std::abs(got.g - want.g) <= 2 &&
               std::abs(got.b - want.b) <= 2;
    };
    ASSERT_TRUE(r->registerSprite("patch", SolidPng(4, 4, {255, 255, 255, 255})));
    SpriteRenderer& s = sprite("patch", {3, 3});
    s.color = {1, 0, 0, 0.5f};
    BoxLayer layer;
    layer.box = {0, 0, 90, 50}; // the bottom strip, taller than one tile of the fill
    layer.color = {1, 1, 1, 0.25f};
    r->addLayer(&layer);
    struct Case {
        Color sprite, fill;
        Rgba atSprite, atFill;
    };
    const Case cases[] = {
        {{1, 0, 0, 0.5f}, {1, 1, 1, 0.25f}, {128, 0, 32, 255}, {64, 64, 112, 255}},
        {{1, 0, 0, 0.75f}, {1, 1, 1, 0.75f}, {191, 0, 16, 255}, {191, 191, 207, 255}},
        {{1, 0, 0, 1}, {0, 0, 0, 0.5f}, {255, 0, 0, 255}, {0, 0, 32, 255}},
    };
    for (const Case& c : cases) {
        s.color = c.sprite;
        layer.color = c.fill;
        Bitmap b = frame();
        EXPECT_TRUE(near(b.pixel(45, 80), c.atSprite))
            << int(b.pixel(45, 80).r) << " " << int(b.pixel(45, 80).b);
        for (int y : {0, 31, 32, 49})
            EXPECT_TRUE(near(b.pixel(10, y), c.atFill)) << y << ": " << int(b.pixel(10, y).r);
        EXPECT_EQ(b.pixel(10, 50), background); // just above the box
    }
}

// What an opaque band drawn over the whole width hides is not drawn; the
// rest of the frame, and what is drawn over the band, is as it would be.
struct BandsLayer : DrawLayer {
    void drawLayer(World&, Renderer& r) override {
        r.fillRect({0, 0, 90, 20.6f}, {0, 0, 1, 1});  // whole pixels: rows 1 to 20 from the bottom
        r.fillRect({0, 10, 90, 20}, {1, 1, 1, 0.5f}); // over the band and above it
        r.fillRect({0, 140, 90, 20}, {1, 0, 0, 1});   // the top, hidden by the next
        r.fillRect({0, 140, 90, 20}, {0, 1, 0, 1});
    }
};

TEST_F(ScaledDrawTest, BandsOverTheWholeWidthHideOnlyWhatIsUnderThem) {
    const Rgba grey{90, 90, 90, 255}, blue{0, 0, 255, 255}, green{0, 255, 0, 255};
    ASSERT_TRUE(r->registerSprite("wall", SolidPng(8, 8, grey)));
    sprite("wall", {6, 10.5f}); // the whole view: no clear under it
    BandsLayer bands;
    r->addLayer(&bands);
    for (int i = 0; i < 2; ++i) { // the first frame, and one over it
        r->invalidate();
        Bitmap b = frame();
        EXPECT_EQ(b.pixel(45, 0), grey); // the band's fraction of a row is not drawn
        EXPECT_EQ(b.pixel(45, 5), blue);
        auto rgb = [&](int y) {
            Rgba p = b.pixel(45, y);
            return std::vector<int>{p.r, p.g, p.b};
        };
        EXPECT_EQ(rgb(15), (std::vector<int>{127, 127, 253})); // blended over the band
        EXPECT_EQ(rgb(25), (std::vector<int>{171, 171, 171})); // and over the wall
        EXPECT_EQ(b.pixel(45, 80), grey);
        EXPECT_EQ(b.pixel(45, 150), green);
    }
}

} // namespace
