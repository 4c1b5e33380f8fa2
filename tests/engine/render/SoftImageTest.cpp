// Our software copies must give the very bytes SDL's blits give: screenshots
// and the window show the same frame whichever drew it.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "engine/render/SoftImage.h"

using namespace engine;

namespace {

// Owns its SDL surface and frees it on destruction. Rows are reached through pitch, which counts
// bytes and may be larger than w * 4, so at() adds it before casting to pixels.
struct Surface {
    SDL_Surface* s;
    Surface(int w, int h, Uint32 format) : s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format)) {}
    ~Surface() { SDL_FreeSurface(s); }
    Uint32& at(int x, int y) {
        return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
    }
};

// Clear, solid and partly see-through stretches of every length, and noise.
SDL_Surface* Picture(int w, int h, std::mt19937& rng) {
    // The caller owns the returned surface and must free it.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w;) {
            // Each run is 1 to 40 pixels of one kind: 0 is clear, 1 is solid, and 2 draws a new
            // alpha for each pixel.
            const int run = 1 + static_cast<int>(rng() % 40), kind = static_cast<int>(rng() % 3);
            for (int i = 0; i < run && x < w; ++i, ++x) {
                Uint32 a = kind == 0 ? 0 : kind == 1 ? 255 : rng() % 256;
                // Clear pixels get random colour too, so a blend that let colour through at alpha
                // 0 would change the frame.
                row[x] = (a << 24) | (rng() & 0xFFFFFF);
            }
        }
    }
    return s;
}

// Fills the top byte of each pixel as well, so a frame with alpha starts with varied alpha and a
// copy that overwrites it by mistake shows up.
void Noise(Surface& f, std::mt19937& rng) {
    for (int y = 0; y < f.s->h; ++y)
        for (int x = 0; x < f.s->w; ++x)
            f.at(x, y) = static_cast<Uint32>(rng());
}

// Compares w * 4 bytes a row, leaving out any padding. Both surfaces must have the same size.
bool SamePixels(Surface& a, Surface& b) {
    for (int y = 0; y < a.s->h; ++y)
        if (std::memcmp(&a.at(0, y), &b.at(0, y), static_cast<size_t>(a.s->w) * 4) != 0) return false;
    return true;
}

TEST(SoftImage, CopiesAndBlendsExactlyAsSdlDoes) {
    std::mt19937 rng(7);
    struct Case {
        Uint32 frame;
        int x, y;
        bool part, blend;
        Uint8 alpha;
    };
    const Case cases[] = {
        {SDL_PIXELFORMAT_RGB888, 5, 7, false, true, 255},       // inside the frame
        {SDL_PIXELFORMAT_ARGB8888, 5, 7, false, true, 255},     // a frame whose alpha is kept
        {SDL_PIXELFORMAT_RGB888, -13, -9, false, true, 255},    // off the top left
        {SDL_PIXELFORMAT_ARGB8888, 150, 100, false, true, 255}, // off the bottom right
        {SDL_PIXELFORMAT_RGB888, 20, 3, true, true, 255},       // part of the picture (a gauge)
        {SDL_PIXELFORMAT_RGB888, 3, 4, false, true, 100},       // faded further
        {SDL_PIXELFORMAT_ARGB8888, -7, 11, false, false, 255},  // copied as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " blend " << c.blend);
        SDL_Surface* pixels = Picture(131, 57, rng);
        // A plain copy needs the picture in the frame's own format, so it is converted first;
        // blended pictures stay ARGB.
        if (!c.blend) {
            SDL_Surface* converted = SDL_ConvertSurfaceFormat(pixels, c.frame, 0);
            SDL_FreeSurface(pixels);
            pixels = converted;
        }
        Surface mine(200, 140, c.frame), theirs(200, 140, c.frame);
        Noise(mine, rng);
        // Both frames start from the same noise. One memcpy is enough because they share size and
        // format, and so pitch.
        std::memcpy(theirs.s->pixels, mine.s->pixels, static_cast<size_t>(mine.s->pitch) * 140);
        // Leaves a border of noise on all four sides that must survive. With the picture at (150,
        // 100), only columns 150 to 191 and rows 100 to 130 may change.
        const SDL_Rect clip{2, 1, 190, 130}, part{0, 0, 77, 57};

        SDL_SetSurfaceBlendMode(pixels, c.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_SetSurfaceAlphaMod(pixels, c.alpha);
        SDL_SetClipRect(theirs.s, &clip);
        SDL_Rect to{c.x, c.y, 0, 0};
        ASSERT_EQ(SDL_BlitSurface(pixels, c.part ? &part : nullptr, theirs.s, &to), 0);

        // The image gets a duplicate because SDL still blits from pixels below, and the loop frees
        // pixels itself.
        SoftImage image(SDL_DuplicateSurface(pixels));
        image.draw(mine.s, clip, c.x, c.y, c.part ? &part : nullptr, c.blend, c.alpha);
        EXPECT_TRUE(SamePixels(mine, theirs));
        // Again, now that the picture's spans are known.
        image.draw(mine.s, clip, 0, 0, nullptr, c.blend, c.alpha);
        // SDL writes the clipped rectangle back into to, so it is reset before this blit.
        SDL_BlitSurface(pixels, nullptr, theirs.s, &(to = {0, 0, 0, 0}));
        EXPECT_TRUE(SamePixels(mine, theirs));
        SDL_FreeSurface(pixels);
    }
}

TEST(SoftImage, AFillBlendsAsACopyOfItsColourWould) {
    std::mt19937 rng(3);
    for (Uint8 alpha : {Uint8{1}, Uint8{64}, Uint8{191}, Uint8{254}, Uint8{255}}) {
        Surface mine(97, 40, SDL_PIXELFORMAT_RGB888), theirs(97, 40, SDL_PIXELFORMAT_RGB888);
        Noise(mine, rng);
        std::memcpy(theirs.s->pixels, mine.s->pixels, static_cast<size_t>(mine.s->pitch) * 40);
        Surface colour(90, 30, SDL_PIXELFORMAT_ARGB8888);
        // SDL_FillRect stores the colour and alpha as they are, without blending; the blending
        // happens in the blit.
        SDL_FillRect(colour.s, nullptr, SDL_MapRGBA(colour.s->format, 200, 30, 90, alpha));
        SDL_SetSurfaceBlendMode(colour.s, SDL_BLENDMODE_BLEND);
        const SDL_Rect clip{0, 0, 95, 40};
        SDL_SetClipRect(theirs.s, &clip);
        SDL_Rect to{10, 20, 0, 0};
        SDL_BlitSurface(colour.s, nullptr, theirs.s, &to);
        // The 90x30 box is cut on two sides: the clip ends it at x 95, leaving 85 columns, and the
        // frame ends it at y 40, leaving 20 rows.
        BlendFill(mine.s, clip, {10, 20, 90, 30}, 200, 30, 90, alpha);
        EXPECT_TRUE(SamePixels(mine, theirs)) << int(alpha);
    }
}

} // namespace
