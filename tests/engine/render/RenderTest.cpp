/*
 * Draws small scenes and reads the pixels back, offscreen and from real SDL windows. The fixture
 * adds an offscreen renderer to a World as a module, so that each step of the world also gives the
 * renderer its frame; capture() and the screenshot calls then show the result. Other cases check
 * when a frame may be skipped or drawn only in part, when textures load and unload, and how an
 * animation picks its frame. Bitmap rows count upward from the bottom, while the rows of a
 * window's surface count down from the top.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteAnimation.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/EngineSeams.h"
#include "tests/support/Printers.h"
#include "tests/support/TempFolder.h"

using namespace engine;

namespace {

// The same colour as the cameras' backgroundColor, whose blue is 64/255.
const Rgba kBackground{0, 0, 64, 255};
const Rgba kRed{255, 0, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kGreen{0, 255, 0, 255};

// A file that cannot be opened reads as empty, and two such files would compare equal, so at least
// one side must be known to exist.
std::string ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A 90x160 (9:16) frame; the camera shows 10 units high, 16 px a unit.
struct RenderTest : ::testing::Test {
    std::unique_ptr<Renderer> r = Renderer::Offscreen(90, 160); // outlives the world it is added to
    World w;
    Camera* cam = nullptr;
    testsupport::TempFolder tmp;
    std::filesystem::path dir = tmp.path;

    void SetUp() override {
        w.addModule(r.get());
        w.assets().setDataDir(KESTRUN_TEST_DATA_DIR);
        cam = &w.CreateObject("camera").AddComponent<Camera>();
        // Half the height in units: 5 gives 10 units over 160 px, hence 16 px a unit. The pixel
        // positions in the tests rest on this.
        cam->orthographicSize = 5;
        cam->backgroundColor = {0, 0, 64.0f / 255, 1};
    }

    // Leaves the sprite's name unset, which draws the built-in square; tests that want a picture
    // set it on the returned component. The position is the sprite's centre.
    SpriteRenderer& sprite(const char* name, Vec3 at, Vec2 size, Color c, int order = 0) {
        GameObject& o = w.CreateObject(name);
        o.transform().setPosition(at);
        auto& s = o.AddComponent<SpriteRenderer>();
        s.size = size;
        s.color = c;
        s.sortingOrder = order;
        return s;
    }
};

TEST_F(RenderTest, SpritesLandWhereTheCameraLooksInOrderAndTurned) {
    sprite("top", {0, 0, 0}, {1, 1}, {0, 0, 1, 1}, 1); // made first, drawn last
    sprite("red", {0, 0, 0}, {2, 2}, Color::red());
    // Its centre is at pixel (45 + 32, 80 - 32) = (77, 48). Turned upright, its 4 units span rows
    // 16 to 80, so (77, 20) is green; unturned it would cover (60, 48) instead.
    SpriteRenderer& bar = sprite("bar", {2, -2, 0}, {4, 0.5f}, {0, 1, 0, 1});
    bar.transform().setEulerAngles({0, 0, 90});
    w.step(1.0f / 60);
    Bitmap b = r->capture();
    ASSERT_EQ(b.width, 90);
    EXPECT_EQ(w.screen().width, 90);
    EXPECT_EQ(b.pixel(45, 80), kBlue);
    EXPECT_EQ(b.pixel(45 + 12, 80), kRed); // inside 2x2 but outside 1x1
    // The 2x2 square reaches 16 px from its centre, so 20 px is past its edge.
    EXPECT_EQ(b.pixel(45 + 20, 80), kBackground);
    EXPECT_EQ(b.pixel(77, 20), kGreen);      // the bar stands upright
    EXPECT_EQ(b.pixel(60, 48), kBackground); // where it would lie unturned
    EXPECT_EQ(b.pixel(2, 2), kBackground);

    // Moving the camera one unit right moves the picture 16 px left.
    cam->transform().setPosition({1, 0, 0});
    w.step(1.0f / 60);
    b = r->capture();
    EXPECT_EQ(b.pixel(45 - 16, 80), kBlue);
    EXPECT_EQ(b.pixel(45 + 12 - 16, 80), kRed);
}

TEST_F(RenderTest, ScreenshotIsThePngOfTheFrameAndRepeatsByteForByte) {
    sprite("red", {0, 0, 0}, {2, 2}, Color::red());
    sprite("disc", {0, 3, 0}, {2, 2}, {1, 1, 0, 1}).sprite = "circle";
    sprite("car", {0, -3, 0}, {1, 2}, Color::white()).sprite = "car_red";
    w.step(1.0f / 60);
    ASSERT_TRUE(r->saveScreenshot(dir / "a.png"));
    w.step(1.0f / 60);
    ASSERT_TRUE(r->saveScreenshot(dir / "b.png"));
    // A renderer with no earlier frames must give the same bytes, so nothing kept from one frame
    // to the next may show in the picture.
    auto other = Renderer::Offscreen(90, 160);
    other->render(w);
    ASSERT_TRUE(other->saveScreenshot(dir / "c.png"));

    std::optional<Bitmap> png = Bitmap::LoadPng(dir / "a.png");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->pixel(45, 80), kRed);
    EXPECT_EQ(png->pixel(45, 80 + 48), (Rgba{255, 255, 0, 255}));
    // The disc's radius is 16 px, and 15 px both across and up is about 21 px from its centre.
    EXPECT_EQ(png->pixel(45 + 15, 80 + 48 + 15), kBackground); // outside the disc, inside its square
    EXPECT_NE(png->pixel(45, 80 - 48), kBackground);           // the car sprite from data
    EXPECT_EQ(png->pixel(0, 159), kBackground);
    EXPECT_EQ(ReadBytes(dir / "a.png"), ReadBytes(dir / "b.png"));
    EXPECT_EQ(ReadBytes(dir / "a.png"), ReadBytes(dir / "c.png"));
}

TEST_F(RenderTest, HeadlessDrawsNothingUntilAScreenshotAsks) {
    r->setHeadless(true);
    sprite("car", {0, 0, 0}, {2, 2}, Color::white()).sprite = "car_red";
    for (int i = 0; i < 3; ++i)
        w.step(1.0f / 60);
    EXPECT_EQ(r->textureCount(), 0u); // nothing was drawn, nothing loaded
    // Asking for a picture draws the frame on the spot, headless or not, and that is what loads
    // the textures.
    ASSERT_TRUE(r->saveScreenshot(dir / "now.png"));
    EXPECT_NE(Bitmap::LoadPng(dir / "now.png")->pixel(45, 80), kBackground);

    // Only notes the request; the file is written during the next step.
    r->requestScreenshot(dir / "next.png");
    EXPECT_FALSE(std::filesystem::exists(dir / "next.png"));
    w.step(1.0f / 60);
    EXPECT_EQ(ReadBytes(dir / "now.png"), ReadBytes(dir / "next.png"));
}

// An interface stand-in: a see-through box and a line of text.
struct Overlay : DrawLayer {
    // Half transparent, so what lies under the box shows through it.
    Color box{0, 1, 0, 0.5f};
    std::string text = "PAUSE";
    void drawLayer(World&, Renderer& r) override {
        r.fillRect({10, 10, 30, 30}, box);
        // Reads the text anew at each call, so a test changes the picture just by assigning to it.
        r.drawText(text, {0, 100, 90, 40}, {});
    }
};

TEST_F(RenderTest, AFrameLikeTheOneDrawnIsNotDrawnAgainButAnyChangeIs) {
    Overlay overlay;
    r->addLayer(&overlay);
    SpriteRenderer& car = sprite("car", {0, 0, 0}, {2, 2}, Color::red());
    w.step(1.0f / 60);
    ASSERT_EQ(r->framesDrawn(), 1u);
    for (int i = 0; i < 5; ++i)
        w.step(1.0f / 60);
    EXPECT_EQ(r->framesDrawn(), 1u); // an idle picture
    // The skipped frames leave the picture in place for capture().
    EXPECT_EQ(r->capture().pixel(45, 80), kRed);

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    // The changes add up: none is undone before the next is made.
    std::vector<Change> changes = {
        {"a sprite's colour",
         [&] {
             car.color = Color{0, 0, 1, 1};
         }},
        {"a sprite's place",
         [&] {
             car.transform().setPosition({1, 0, 0});
         }},
        {"the camera",
         [&] {
             cam->transform().setPosition({0, 1, 0});
         }},
        {"a box's colour", [&] { overlay.box.a = 0.6f; }},
        {"a text", [&] { overlay.text = "PAUSED"; }},
        {"a sprite shown",
         [&] {
             sprite("more", {-2, 2, 0}, {1, 1}, Color::white());
         }},
    };
    for (const Change& c : changes) {
        // Taken anew for each change, so the check is for exactly one more drawn frame, and for
        // none in the idle step after it.
        uint64_t before = r->framesDrawn();
        c.make();
        w.step(1.0f / 60);
        EXPECT_EQ(r->framesDrawn(), before + 1) << c.what;
        w.step(1.0f / 60);
        EXPECT_EQ(r->framesDrawn(), before + 1) << c.what << ", then idle again";
    }
    // The car is now blue and one unit to the right, and the camera one unit up, which puts the
    // car 16 px right of and 16 px below the middle.
    EXPECT_EQ(r->capture().pixel(45 + 16, 80 - 16), kBlue); // the last frame drawn is what is there
}

// A window wider than the game's screen: the border beside the column is
// drawn once and kept while frames show only the column, and drawn again for
// a new layout (the resized window's surface starts empty).
TEST(RenderWindow, TheBorderBesideTheColumnStaysAndFollowsAResize) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* win = SDL_CreateWindow("column", 0, 0, 200, 100, 0);
    ASSERT_TRUE(win) << SDL_GetError();
    {
        // Lives in an inner scope so that the renderer is gone before its window is destroyed.
        auto r = Renderer::ForWindow(win, false, Renderer::Backend::Software);
        World w;
        // 100 * 9 / 16 is 56.25, so the column takes 56 of the 200 px and leaves 72 on each side.
        // x = 5 and x = 195 lie in the border, x = 100 in the column.
        w.screen().widest = 9.0f / 16; // a 56 px column at 100 high
        w.addModule(r.get());
        w.assets().setDataDir(KESTRUN_TEST_DATA_DIR);
        auto& cam = w.CreateObject("camera").AddComponent<Camera>();
        cam.orthographicSize = 5;
        cam.backgroundColor = {0, 0, 64.0f / 255, 1};
        GameObject& car = w.CreateObject("car");
        auto& s = car.AddComponent<SpriteRenderer>();
        s.size = {1, 1};
        s.color = Color::red();
        auto pixel = [&](int x, int y) {
            // Fetched on each call, because a resize makes the surface obtained earlier invalid.
            SDL_Surface* on = SDL_GetWindowSurface(win);
            Uint8 red, green, blue;
            // pitch counts bytes in a row and a pixel takes 4, so pitch / 4 is the step from one
            // row to the next. Here y counts from the top.
            SDL_GetRGB(static_cast<Uint32*>(on->pixels)[y * on->pitch / 4 + x], on->format, &red, &green,
                       &blue);
            return Rgba{red, green, blue, 255};
        };
        const Rgba border{16, 20, 34, 255};
        for (int i = 0; i < 3; ++i) { // each frame differs: the car moves
            car.transform().setPosition({0.1f * static_cast<float>(i), 0, 0});
            w.step(1.0f / 60);
            EXPECT_EQ(pixel(5, 50), border) << i;
            EXPECT_EQ(pixel(195, 50), border) << i;
            EXPECT_EQ(pixel(100, 10), kBackground) << i;
        }
        // The borders grow to (260 - 56) / 2 = 102 px each, and the column's middle moves to x =
        // 130.
        SDL_SetWindowSize(win, 260, 100);
        SDL_PumpEvents();
        car.transform().setPosition({1, 0, 0});
        w.step(1.0f / 60);
        EXPECT_EQ(pixel(5, 50), border);
        EXPECT_EQ(pixel(255, 50), border);
        EXPECT_EQ(pixel(130, 10), kBackground);
    }
    SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A banner near the bottom of a window: while it and all drawn after it stay
// as they were, only the rows above and below it are drawn and shown. The window must
// show what a whole frame drawn offscreen shows, frame after frame, and a
// change in the banner's text must show too.
TEST(RenderWindow, RowsUnderAnUnchangedBannerShowTheWholeFrame) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* win = SDL_CreateWindow("banner", 0, 0, 90, 160, 0);
    ASSERT_TRUE(win) << SDL_GetError();
    {
        auto r = Renderer::ForWindow(win, false, Renderer::Backend::Software);
        // The reference: it is not a module of the world, so it draws only when same() calls it.
        auto offscreen = Renderer::Offscreen(90, 160);
        World w;
        w.addModule(r.get());
        w.assets().setDataDir(KESTRUN_TEST_DATA_DIR);
        auto& cam = w.CreateObject("camera").AddComponent<Camera>();
        cam.orthographicSize = 5;
        cam.backgroundColor = {0, 0, 64.0f / 255, 1};
        GameObject& car = w.CreateObject("car");
        auto& s = car.AddComponent<SpriteRenderer>();
        s.size = {2, 10}; // the window's height: under the banner and below it
        s.color = Color::red();
        struct Banner : DrawLayer {
            // A pointer, so that one assignment to the text reaches both banners.
            const std::string* text;
            explicit Banner(const std::string* t) : text(t) {}
            void drawLayer(World&, Renderer& r) override {
                // Opaque, so nothing that moves behind it can show through. It covers rows 1 to
                // 29, leaving row 0 below it and rows 30 to 159 above.
                r.fillRect({0, 1, 90, 29}, {0.1f, 0.1f, 0.1f, 1}); // a row left below it
                r.drawText(*text, {0, 1, 90, 29}, {});
            }
        };
        std::string text = "AD";
        Banner shown(&text), drawn(&text); // a layer draws on one renderer
        r->addLayer(&shown);
        offscreen->addLayer(&drawn);
        auto same = [&](const char* when) {
            offscreen->render(w);
            Bitmap whole = offscreen->capture();
            SDL_Surface* on = SDL_GetWindowSurface(win);
            // Differences are counted and reported once, since a bad frame could otherwise print
            // up to 14400 failures.
            int wrong = 0;
            for (int y = 0; y < 160; ++y)
                for (int x = 0; x < 90; ++x) {
                    Uint8 red, green, blue;
                    SDL_GetRGB(static_cast<Uint32*>(on->pixels)[y * on->pitch / 4 + x], on->format, &red,
                               &green, &blue);
                    // The window's top row, y = 0, is row 159 of the bitmap. Alpha is left out of
                    // the comparison.
                    const Rgba want = whole.pixel(x, 159 - y); // y up; its alpha is the blend's
                    if (red != want.r || green != want.g || blue != want.b) ++wrong;
                }
            EXPECT_EQ(wrong, 0) << when;
        };
        for (int i = 0; i < 4; ++i) {
            // Goes from (-1, 0) to (-0.1, 0.6). The first 0.2 units up are about 3 px, which
            // already lifts the car off row 0, so the strip below the banner has to be drawn again
            // too.
            car.transform().setPosition({0.3f * static_cast<float>(i) - 1, 0.2f * static_cast<float>(i), 0});
            w.step(1.0f / 60);
            same("the car moves");
        }
        // Only the text changes and the car stays, so the rows under the banner can no longer be
        // left as they were.
        text = "GO";
        w.step(1.0f / 60);
        same("the banner's text changes");
    }
    SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(RenderTest, UnusedSpritesUnloadAndMissingOnesAreReportedOnce) {
    // Declared before seams, as the log callback writes into it.
    std::vector<std::string> logged;
    testsupport::EngineSeams seams;
    seams.log([&](std::string_view l) { logged.emplace_back(l); });
    SpriteRenderer& car = sprite("car", {0, 0, 0}, {1, 2}, Color::white());
    car.sprite = "car_blue";
    sprite("square", {1, 0, 0}, {1, 1}, Color::white());
    sprite("nothing", {0, 0, 0}, {1, 1}, Color::white()).sprite = "no_such_sprite";
    w.step(1.0f / 60);
    w.step(1.0f / 60);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("no_such_sprite"), std::string::npos);
    // car_blue and the built-in square; the missing sprite takes no place in the count.
    EXPECT_EQ(r->textureCount(), 2u);
    EXPECT_EQ(r->unloadUnused(w), 0u);
    // The object goes with the next step, so the world has to step before its texture counts as
    // unused.
    Destroy(car.gameObject());
    w.step(1.0f / 60);
    EXPECT_EQ(r->unloadUnused(w), 1u);
    EXPECT_EQ(r->textureCount(), 1u); // the built-in square stays
}

TEST(SpriteAnimation, ShowsFramesInGameTimeAndEndsOrLoops) {
    World w;
    GameObject& boom = w.CreateObject("boom");
    auto& sr = boom.AddComponent<SpriteRenderer>();
    auto& anim = boom.AddComponent<SpriteAnimation>();
    anim.frames = {"a", "b", "c"};
    anim.fps = 10;
    anim.destroyOnEnd = true;
    GameObject& spin = w.CreateObject("spin");
    auto& sr2 = spin.AddComponent<SpriteRenderer>();
    auto& loop = spin.AddComponent<SpriteAnimation>();
    loop.frames = {"x", "y"};
    loop.fps = 10;
    loop.loop = true;
    // Turns false once the object is destroyed. sr refers into that object, so the loop reads it
    // only while the handle holds.
    Handle<GameObject> h = boom.handle();

    std::vector<std::string> seen, looped;
    for (int i = 0; i < 6; ++i) {
        // 70 ms a step against 100 ms a frame, so the steps do not line up with the frames: the
        // third and fourth, at 0.21 and 0.28 s, both show frame 2.
        w.step(0.07f);
        if (h) seen.push_back(sr.sprite);
        looped.push_back(sr2.sprite);
    }
    // 0.07 .. 0.42 s at 10 frames a second: 0, 1, 2, 2, then past the end.
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "c"}));
    EXPECT_FALSE(h);
    // The frame number wraps at two: 0, 1, 2, 2, 3, 4 gives x, y, x, x, y, x.
    EXPECT_EQ(looped, (std::vector<std::string>{"x", "y", "x", "x", "y", "x"}));
}

} // namespace
