/*
 * Turns shape tests into pixels. Every shape on Canvas ends in fill, which counts how many sample
 * points of a pixel pass the test and hands that share to blend, which mixes the colour into the
 * pixel array. Paint order therefore matters: later shapes cover earlier ones. A SpriteDef pairs a
 * canvas size with the function that paints it, and lists of these describe the sprites.
 */
#pragma once
// A small anti-aliased painter for procedural sprites: shapes are tested at
// several points per pixel and blended over what is there.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace spritegen {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

inline Rgba Hex(uint32_t rgb, float a = 1) {
    return {static_cast<float>((rgb >> 16) & 255) / 255.0f, static_cast<float>((rgb >> 8) & 255) / 255.0f,
            static_cast<float>(rgb & 255) / 255.0f, a};
}
// Up to 1 the channels scale towards black; above 1 they move towards white by k - 1 of the
// remaining distance, so 0.8 at k = 1.25 becomes 0.85. Keep k within 0 to 2 or channels leave the
// 0 to 1 range.
inline Rgba Shade(Rgba c, float k) { // k < 1 darker, > 1 lighter
    auto f = [k](float v) { return k <= 1 ? v * k : v + (1 - v) * (k - 1); };
    return {f(c.r), f(c.g), f(c.b), c.a};
}

// Pixel coordinates: x right, y down, pixel (i, j) covers [i, i+1) x [j, j+1).
class Canvas {
  public:
    // Rgba defaults to opaque black, so alpha is cleared here to start from a transparent canvas.
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w * h)) {
        for (auto& p : px_)
            p.a = 0;
    }
    int width() const { return w_; }
    int height() const { return h_; }
    // Rows are stored one after another and the index is unchecked; fill clamps to the canvas, but
    // direct callers of at and blend must stay inside it.
    Rgba& at(int x, int y) { return px_[static_cast<size_t>(y * w_ + x)]; }
    const Rgba& at(int x, int y) const { return px_[static_cast<size_t>(y * w_ + x)]; }

    void blend(int x, int y, Rgba c, float coverage) {
        float a = c.a * coverage;
        if (a <= 0) return;
        Rgba& d = at(x, y);
        // Colours are stored without alpha multiplied in, hence the division by the combined
        // alpha. Half coverage of opaque red on an empty pixel gives pure red at alpha 0.5, not
        // dark red.
        float out = a + d.a * (1 - a);
        if (out <= 0) return;
        d.r = (c.r * a + d.r * d.a * (1 - a)) / out;
        d.g = (c.g * a + d.g * d.a * (1 - a)) / out;
        d.b = (c.b * a + d.b * d.a * (1 - a)) / out;
        d.a = out;
    }

    // Fills where inside(x, y) holds, within the box, 4x4 samples a pixel.
    void fill(const std::function<bool(float, float)>& inside, Rgba c, float x0 = 0, float y0 = 0,
              float x1 = 1e9f, float y1 = 1e9f) {
        const int n = 4;
        int ix0 = std::max(0, static_cast<int>(std::floor(x0))),
            iy0 = std::max(0, static_cast<int>(std::floor(y0)));
        // The cap keeps a huge bound, such as the default, in range for the cast to int.
        int ix1 = std::min(w_, static_cast<int>(std::ceil(std::min(x1, 1e6f))));
        int iy1 = std::min(h_, static_cast<int>(std::ceil(std::min(y1, 1e6f))));
        for (int y = iy0; y < iy1; ++y)
            for (int x = ix0; x < ix1; ++x) {
                int hits = 0;
                for (int sy = 0; sy < n; ++sy)
                    for (int sx = 0; sx < n; ++sx)
                        if (inside(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / n,
                                   static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / n))
                            ++hits;
                if (hits) blend(x, y, c, static_cast<float>(hits) / (n * n));
            }
    }

    void rect(float x, float y, float w, float h, Rgba c) {
        fill([=](float px, float py) { return px >= x && px < x + w && py >= y && py < y + h; }, c, x, y,
             x + w, y + h);
    }
    void roundRect(float x, float y, float w, float h, float r, Rgba c) {
        // Radii over half the shorter side would make opposite corners overlap.
        r = std::min({r, w / 2, h / 2});
        fill(
            [=](float px, float py) {
                // Distance past the corner centres, zero along the straight middle, so only
                // corners are rounded.
                float dx = std::max({x + r - px, 0.0f, px - (x + w - r)});
                float dy = std::max({y + r - py, 0.0f, py - (y + h - r)});
                return px >= x && px < x + w && py >= y && py < y + h && dx * dx + dy * dy <= r * r;
            },
            c, x, y, x + w, y + h);
    }
    void ellipse(float cx, float cy, float rx, float ry, Rgba c) {
        fill(
            [=](float px, float py) {
                float dx = (px - cx) / rx, dy = (py - cy) / ry;
                return dx * dx + dy * dy <= 1;
            },
            c, cx - rx, cy - ry, cx + rx, cy + ry);
    }
    // Any simple polygon (even-odd rule).
    void polygon(std::vector<std::pair<float, float>> pts, Rgba c) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (auto [x, y] : pts) {
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
        fill(
            [pts](float px, float py) {
                bool in = false;
                // j trails i and starts at the last point, which closes the outline. With no
                // points the box is inverted and this never runs.
                for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                    auto [xi, yi] = pts[i];
                    auto [xj, yj] = pts[j];
                    // Edges count only when their ends lie on opposite sides of py, so yj - yi is
                    // never zero here.
                    if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
                }
                return in;
            },
            c, x0, y0, x1, y1);
    }

  private:
    int w_, h_;
    std::vector<Rgba> px_;
};

// Repeatable noise in [0, 1) for texture: the same sprite every run.
inline float Noise(int x, int y, uint32_t seed) {
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // 24 bits fit a float exactly, so the result stays below 1.
    return static_cast<float>(h & 0xffffff) / static_cast<float>(0x1000000);
}

struct SpriteDef {
    const char* name;
    int width, height;
    std::function<void(Canvas&)> draw;
};
const std::vector<SpriteDef>& Sprites();
std::vector<SpriteDef> BaseSprites();
std::vector<SpriteDef> WebIcons(); // the web site's, kept apart from the game's data

} // namespace spritegen
