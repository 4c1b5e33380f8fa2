// Names from a server come in any script; the game's font holds only the
// game's own characters. Such a line is drawn in the machine's fonts, with
// real glyphs, not the empty boxes of a missing character.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

using namespace engine;

namespace {

// 180x320 on black, the game's own font, a label over the whole screen.
struct TextFallbackTest : ::testing::Test {
    std::unique_ptr<Renderer> r = Renderer::Offscreen(180, 320);
    UiSystem ui;
    World w;
    Text* label = nullptr;

    void SetUp() override {
        w.addModule(r.get());
        w.addModule(&ui);
        w.assets().setDataDir(KESTRUN_TEST_DATA_DIR);
        w.CreateObject("camera").AddComponent<Camera>().backgroundColor = {0, 0, 0, 1};
        GameObject& canvas = w.CreateObject("canvas");
        canvas.AddComponent<Canvas>();
        canvas.AddComponent<CanvasScaler>().referenceResolution = {180, 320};
        GameObject& o = w.CreateObject("label", &canvas.transform());
        auto& rt = o.AddComponent<RectTransform>();
        rt.anchorMin = {0, 0};
        rt.anchorMax = {1, 1};
        rt.sizeDelta = {0, 0};
        label = &o.AddComponent<Text>();
        label->fontSize = 40;
        label->bold = true;
        label->color = Color::white();
        label->alignment = TextAnchor::MiddleCenter;
    }
    Bitmap draw(const std::string& text, float outline = 0) {
        label->text = text;
        label->outlineWidth = outline;
        label->outlineColor = Color::red();
        w.step(1.0f / 60);
        return r->capture();
    }
    static int Count(const Bitmap& b, bool (*is)(Rgba)) {
        int n = 0;
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x)
                n += is(b.pixel(x, y));
        return n;
    }
    static int Ink(const Bitmap& b) {
        return Count(b, [](Rgba p) { return p.r > 128 && p.g > 128 && p.b > 128; });
    }
    static int Differing(const Bitmap& a, const Bitmap& b) {
        int n = 0;
        for (size_t i = 0; i < a.rgba.size(); i += 4)
            n += a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] || a.rgba[i + 2] != b.rgba[i + 2];
        return n;
    }
};

TEST_F(TextFallbackTest, ANameInOtherScriptsIsDrawnWithGlyphsNotBoxes) {
    // A private-use character no font draws: the missing-glyph box.
    const Bitmap box = draw("\xEE\x80\x80");
    ASSERT_GT(Ink(box), 0);
    const size_t before = r->fallbackTextLines();
    struct Case {
        const char* what;
        const char* text;
    };
    for (const Case c :
         {Case{"Greek", "\xCE\xA9"}, Case{"Cyrillic", "\xD0\x96"}, Case{"emoji", "\xF0\x9F\x98\x80"}}) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(r->fontHas(c.text)) << "the game's font was not cut to the game's own characters";
        const Bitmap b = draw(c.text);
        EXPECT_GT(Ink(b), 40);
        EXPECT_GT(Differing(b, box), 40) << "drawn as the missing-glyph box";
    }
    EXPECT_EQ(r->fallbackTextLines(), before + 3);

    // A whole name on one line, its outline around it in the outline's colour.
    label->wrap = false;
    const Bitmap name =
        draw("\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xD0\x96\xD0\xB0\xD1\x80 \xF0\x9F\x98\x80", 3);
    EXPECT_GT(Ink(name), 400);
    EXPECT_GT(Count(name, [](Rgba p) { return p.r > 200 && p.g < 60 && p.b < 60; }), 100);
    EXPECT_EQ(r->fallbackTextLines(), before + 5) << "the line and its outline";
}

TEST_F(TextFallbackTest, TheGameFontsOwnTextsKeepIt) {
    const Bitmap b = draw("KESTRUN \xE2\x80\x94 Caf\xC3\xA9 12345");
    EXPECT_GT(Ink(b), 100);
    EXPECT_EQ(r->fallbackTextLines(), 0u);
}

// Wrapping measures a fallback line as it is drawn: two Greek words too wide
// for one line of the box make two lines.
TEST_F(TextFallbackTest, AFallbackLineWrapsByItsOwnWidth) {
    label->wrap = true;
    const Bitmap b = draw("\xCE\xA9\xCE\xA9\xCE\xA9 \xCE\xA9\xCE\xA9\xCE\xA9");
    int rows = 0;
    bool inked = false;
    for (int y = 0; y < b.height; ++y) {
        bool any = false;
        for (int x = 0; x < b.width; ++x) {
            Rgba p = b.pixel(x, y);
            any = any || (p.r > 128 && p.g > 128 && p.b > 128);
        }
        rows += any && !inked;
        inked = any;
    }
    EXPECT_EQ(rows, 2);
}

} // namespace
