// The game's sprites, drawn from shapes. Sizes are in pixels; the game sets
// each sprite's drawn size in world units.
#include "Paint.h"

namespace spritegen {

namespace {

// Seen from above, nose up.
void Car(Canvas& c, Rgba body) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    const Rgba tyre = Hex(0x1c1c1f), glass = Hex(0x22303e), dark = Shade(body, 0.6f);
    for (float ty : {h * 0.17f, h * 0.68f}) {
        c.roundRect(w * 0.02f, ty, w * 0.16f, h * 0.17f, 4, tyre);
        c.roundRect(w * 0.82f, ty, w * 0.16f, h * 0.17f, 4, tyre);
    }
    c.roundRect(w * 0.08f, h * 0.02f, w * 0.84f, h * 0.96f, w * 0.22f, dark);
    c.roundRect(w * 0.11f, h * 0.035f, w * 0.78f, h * 0.93f, w * 0.19f, body);
    c.roundRect(w * 0.38f, h * 0.05f, w * 0.24f, h * 0.25f, 6, Shade(body, 1.25f)); // bonnet stripe
    c.polygon({{w * 0.2f, h * 0.36f}, {w * 0.8f, h * 0.36f}, {w * 0.74f, h * 0.46f}, {w * 0.26f, h * 0.46f}},
              glass);
    c.roundRect(w * 0.25f, h * 0.46f, w * 0.5f, h * 0.26f, 8, Shade(body, 1.1f)); // roof
    c.polygon({{w * 0.26f, h * 0.72f}, {w * 0.74f, h * 0.72f}, {w * 0.78f, h * 0.8f}, {w * 0.22f, h * 0.8f}},
              glass);
    c.roundRect(w * 0.16f, h * 0.03f, w * 0.18f, h * 0.045f, 3, Hex(0xfff6c8));
    c.roundRect(w * 0.66f, h * 0.03f, w * 0.18f, h * 0.045f, 3, Hex(0xfff6c8));
    c.roundRect(w * 0.16f, h * 0.93f, w * 0.18f, h * 0.04f, 3, Hex(0xd01818));
    c.roundRect(w * 0.66f, h * 0.93f, w * 0.18f, h * 0.04f, 3, Hex(0xd01818));
}

// Two lanes of asphalt with edge lines and a dashed centre line; tiles
// vertically.
void Road(Canvas& c) {
    const int w = c.width(), h = c.height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float n = Noise(x, y, 7);
            float k = 0.88f + 0.24f * n;
            c.blend(x, y, Shade(Hex(0x3b3c40), k), 1);
        }
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const Rgba line = Hex(0xf2f2f2, 0.92f);
    c.rect(fw * 0.05f, 0, fw * 0.03f, fh, line);
    c.rect(fw * 0.92f, 0, fw * 0.03f, fh, line);
    c.rect(fw * 0.485f, fh * 0.125f, fw * 0.03f, fh * 0.5f, line);
}

const Rgba kRed = Hex(0xd8322b), kBlue = Hex(0x2d6fd8), kYellow = Hex(0xf0c419), kGreen = Hex(0x2fa84f);

} // namespace

// Each area of the game keeps its sprites in a file of its own.
std::vector<SpriteDef> PlayerSprites();
std::vector<SpriteDef> WorldSprites();
std::vector<SpriteDef> InterfaceSprites();
std::vector<SpriteDef> MenuSprites();
std::vector<SpriteDef> AdSprites();

const std::vector<SpriteDef>& Sprites() {
    static const std::vector<SpriteDef> list = [] {
        std::vector<SpriteDef> all = BaseSprites();
        for (auto* more : {&PlayerSprites, &WorldSprites, &InterfaceSprites, &MenuSprites, &AdSprites}) {
            auto part = more();
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    }();
    return list;
}

std::vector<SpriteDef> BaseSprites() {
    return {
        {"road", 256, 256, Road},
        {"car_red", 96, 192, [](Canvas& c) { Car(c, kRed); }},
        {"car_blue", 96, 192, [](Canvas& c) { Car(c, kBlue); }},
        {"car_yellow", 96, 192, [](Canvas& c) { Car(c, kYellow); }},
        {"car_green", 96, 192, [](Canvas& c) { Car(c, kGreen); }},
    };
}

} // namespace spritegen
