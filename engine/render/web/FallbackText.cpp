// Browser: no font file is shipped for other scripts; the page's own fonts
// draw the line on a 2D canvas, white on clear, and its coverage becomes the
// picture's alpha. Without a canvas (the wasm run under node) nothing draws.
#include "engine/render/FallbackText.h"

#include <SDL.h>

#include <emscripten.h>

#include <vector>

// clang-format off
EM_JS(int, KestrunPageTextWidth, (const char* text, int px), {
    var c = Module.engineTextCanvas;
    if (!c) {
        if (typeof OffscreenCanvas != 'undefined') c = new OffscreenCanvas(1, 1);
        else if (typeof document != 'undefined') c = document.createElement('canvas');
        else return 0;
        Module.engineTextCanvas = c;
    }
    var g = c.getContext('2d');
    if (!g) return 0;
    g.font = 'bold ' + px + 'px sans-serif';
    return Math.ceil(g.measureText(UTF8ToString(text)).width);
});

EM_JS(int, KestrunPageTextDraw, (const char* text, int px, int outline, int w, int h, int baseline,
                                 unsigned char* out), {
    var c = Module.engineTextCanvas;
    var g = c && c.getContext('2d');
    if (!g) return 0;
    c.width = w; // also clears it
    c.height = h;
    g.font = 'bold ' + px + 'px sans-serif';
    g.textBaseline = 'alphabetic';
    g.fillStyle = '#fff';
    var t = UTF8ToString(text);
    if (outline > 0) {
        g.strokeStyle = '#fff';
        g.lineWidth = 2 * outline;
        g.lineJoin = 'round';
        g.strokeText(t, outline, baseline);
    }
    g.fillText(t, outline, baseline);
    HEAPU8.set(g.getImageData(0, 0, w, h).data, out);
    return 1;
});
// clang-format on

namespace engine {

struct FallbackText::Fonts {};

FallbackText::FallbackText() = default;
FallbackText::~FallbackText() = default;

int FallbackText::width(const std::string& line, int px) {
    return KestrunPageTextWidth(line.c_str(), px);
}

SDL_Surface* FallbackText::line(const std::string& line, int px, int outline, const SDL_Color& fg, int ascent,
                                int height) {
    const int w = width(line, px) + 2 * outline, h = height + 2 * outline;
    if (w <= 2 * outline || h <= 0) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    auto* px8 = static_cast<unsigned char*>(s->pixels);
    std::vector<unsigned char> page(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    if (!KestrunPageTextDraw(line.c_str(), px, outline, w, h, ascent + outline, page.data())) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    // As SDL_ttf's blended lines: the colour everywhere, the coverage in alpha.
    for (int y = 0; y < h; ++y) {
        unsigned char* row = px8 + static_cast<size_t>(y) * static_cast<size_t>(s->pitch);
        const unsigned char* from = page.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
        for (int x = 0; x < w; ++x) {
            row[4 * x] = fg.r;
            row[4 * x + 1] = fg.g;
            row[4 * x + 2] = fg.b;
            row[4 * x + 3] = static_cast<unsigned char>(from[4 * x + 3] * fg.a / 255);
        }
    }
    return s;
}

} // namespace engine
