// The main menu's buttons, icons and logo, and the desktop icon of the game.
#include <cmath>

#include "Paint.h"

namespace spritegen {

namespace {

// Local to this file, so the same names elsewhere may differ: the kYellow in Sprites.cpp is
// another shade.
const Rgba kWhite = Hex(0xffffff), kInk = Hex(0x1d2b45), kRoad = Hex(0x3b3c40), kGrass = Hex(0x3a7d44);
const Rgba kRed = Hex(0xd8322b), kYellow = Hex(0xffd23f);

// White so that the Image's colour tints it; a darker lip at the bottom reads as a key.
void Button(Canvas& c) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    // The grey shape reaches the bottom edge while the white one stops 8 pixels short, and that
    // strip is the lip. These offsets are fixed pixels, unlike the other sizes, which follow the
    // canvas.
    c.roundRect(0, 4, w, h - 4, h * 0.3f, Hex(0xb8b8b8));
    c.roundRect(0, 0, w, h - 8, h * 0.3f, kWhite);
    c.roundRect(w * 0.04f, h * 0.08f, w * 0.92f, h * 0.22f, h * 0.1f, Hex(0xffffff, 0.55f));
}

// Backdrop for the round icons, painted first because it would cover anything already there. Only
// the width is used, so the canvas should be square. At 128 pixels the grey ellipse spans y 5 to
// 127 and the white one 2 to 124, leaving a 3 pixel lip at the bottom.
void Disc(Canvas& c) {
    const float r = static_cast<float>(c.width()) / 2;
    c.ellipse(r, r + 2, r - 1, r - 3, Hex(0xb8b8b8));
    c.ellipse(r, r - 1, r - 1, r - 3, kWhite);
}

void Speaker(Canvas& c, bool on) {
    Disc(c);
    // Positions are laid out on a 128 unit grid and scaled by s, so the icon keeps its proportions
    // at other square sizes.
    const float s = static_cast<float>(c.width()) / 128;
    c.rect(30 * s, 50 * s, 18 * s, 26 * s, kInk);
    c.polygon({{46 * s, 50 * s}, {66 * s, 32 * s}, {66 * s, 94 * s}, {46 * s, 76 * s}}, kInk);
    if (on) {
        for (float r : {14.0f, 26.0f}) {
            // Each sound wave is a ring 6 units thick, from 8 to 14 and from 20 to 26 units around
            // a point just right of the cone.
            const float cx = 68 * s, cy = 63 * s, ro = r * s, ri = (r - 6) * s;
            c.fill(
                [=](float x, float y) {
                    float dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
                    // Keeps only the part of the ring in a wedge opening to the right, about 48
                    // degrees either side of level.
                    return dx > 0 && std::abs(dy) < dx * 1.1f && d <= ro && d >= ri;
                },
                kInk);
        }
    } else {
        const float t = 5 * s;
        // Builds a thick line as a four-cornered polygon by stepping t to both sides along the
        // unit normal, so the bar is 2t wide, 10 units here. The two ends must differ, since the
        // length is a divisor.
        auto bar = [&](float x0, float y0, float x1, float y1) {
            float dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
            float nx = -dy / len * t, ny = dx / len * t;
            c.polygon({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, kRed);
        };
        // The two diagonals cross at (88, 63), level with the middle of the speaker.
        bar(74 * s, 48 * s, 102 * s, 78 * s);
        bar(102 * s, 48 * s, 74 * s, 78 * s);
    }
}

// Three linked dots.
void ShareIcon(Canvas& c) {
    Disc(c);
    const float s = static_cast<float>(c.width()) / 128;
    const float ax = 44 * s, ay = 63 * s, bx = 84 * s, by = 40 * s, cx = 84 * s, cy = 86 * s, t = 4 * s;
    // Links from the left dot to each right one, built from the normal as in Speaker's bar and 8
    // units wide. They go down before the dots, whose 12 unit radius hides the square ends.
    for (auto [x1, y1] : {std::pair{bx, by}, std::pair{cx, cy}}) {
        float dx = x1 - ax, dy = y1 - ay, len = std::sqrt(dx * dx + dy * dy);
        float nx = -dy / len * t, ny = dx / len * t;
        c.polygon({{ax + nx, ay + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {ax - nx, ay - ny}}, kInk);
    }
    for (auto [x, y] : {std::pair{ax, ay}, std::pair{bx, by}, std::pair{cx, cy}})
        c.ellipse(x, y, 12 * s, 12 * s, kInk);
}

// Ten points, 36 degrees apart, alternate between the outer radius ro and the inner ri, which
// gives five tips. The start at minus a quarter turn puts the first tip straight up, because y
// grows downwards.
void Star(Canvas& c, float cx, float cy, float ro, float ri, Rgba col) {
    std::vector<std::pair<float, float>> pts;
    for (int i = 0; i < 10; ++i) {
        float a = -1.5707963f + static_cast<float>(i) * 0.62831853f;
        float r = i % 2 ? ri : ro;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    c.polygon(pts, col);
}

void RateIcon(Canvas& c) {
    Disc(c);
    const float s = static_cast<float>(c.width()) / 128;
    // A five-pointed star reaches 40 units above its centre but only about 32 below. Centred at 66
    // it spans roughly 26 to 98, which looks level on a disc centred at 63. The smaller yellow
    // star on top leaves the darker one showing as an outline.
    Star(c, 64 * s, 66 * s, 40 * s, 17 * s, Hex(0xe8a317));
    Star(c, 64 * s, 66 * s, 30 * s, 12 * s, kYellow);
}

// Points right, at the chosen level.
void Pointer(Canvas& c) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    // The last point lies inside the back edge and cuts a notch, so the outline is concave;
    // polygon's even-odd test copes with that. The yellow copy is inset to leave a dark border.
    c.polygon({{w * 0.1f, h * 0.12f}, {w * 0.95f, h * 0.5f}, {w * 0.1f, h * 0.88f}, {w * 0.3f, h * 0.5f}},
              Hex(0xb8860b));
    c.polygon({{w * 0.14f, h * 0.2f}, {w * 0.86f, h * 0.5f}, {w * 0.14f, h * 0.8f}, {w * 0.32f, h * 0.5f}},
              kYellow);
}

// A small car from above, nose up, inside the box.
void Car(Canvas& c, float x, float y, float w, float h, Rgba body) {
    // The same layering as the car in Sprites.cpp, but offset by x and y and with corner radii
    // taken from w instead of fixed pixels, so it keeps its look at any icon size. Tyres come
    // first: the body starts at 0.08 of the width and covers all but their outer edge.
    const Rgba tyre = Hex(0x1c1c1f), glass = Hex(0x22303e);
    for (float ty : {y + h * 0.17f, y + h * 0.68f}) {
        c.roundRect(x + w * 0.02f, ty, w * 0.16f, h * 0.17f, w * 0.04f, tyre);
        c.roundRect(x + w * 0.82f, ty, w * 0.16f, h * 0.17f, w * 0.04f, tyre);
    }
    c.roundRect(x + w * 0.08f, y + h * 0.02f, w * 0.84f, h * 0.96f, w * 0.22f, Shade(body, 0.6f));
    c.roundRect(x + w * 0.11f, y + h * 0.035f, w * 0.78f, h * 0.93f, w * 0.19f, body);
    c.polygon({{x + w * 0.2f, y + h * 0.36f},
               {x + w * 0.8f, y + h * 0.36f},
               {x + w * 0.74f, y + h * 0.46f},
               {x + w * 0.26f, y + h * 0.46f}},
              glass);
    c.roundRect(x + w * 0.25f, y + h * 0.46f, w * 0.5f, h * 0.26f, w * 0.08f, Shade(body, 1.1f));
    c.polygon({{x + w * 0.26f, y + h * 0.72f},
               {x + w * 0.74f, y + h * 0.72f},
               {x + w * 0.78f, y + h * 0.8f},
               {x + w * 0.22f, y + h * 0.8f}},
              glass);
    c.roundRect(x + w * 0.16f, y + h * 0.03f, w * 0.18f, h * 0.045f, w * 0.03f, Hex(0xfff6c8));
    c.roundRect(x + w * 0.66f, y + h * 0.03f, w * 0.18f, h * 0.045f, w * 0.03f, Hex(0xfff6c8));
}

// A stretch of road with a car racing up it, in a disc or a rounded square.
// Round for the menu, a rounded square for launchers that show icons as they
// are, and full bleed for those that cut their own shape: these keep only a
// centred circle of 0.4 of the width, where the car stays.
enum class BadgeShape { Round, Square, FullBleed };

// Paints from back to front: grass, road, edge lines, dashes, streaks, car, then the rim. All
// measures are fractions of the canvas, so one drawing serves every icon size.
void Badge(Canvas& c, BadgeShape shape) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    auto inside = [=](float x, float y) {
        if (shape == BadgeShape::FullBleed) return true;
        if (shape == BadgeShape::Square) {
            float r = w * 0.18f, m = w * 0.04f;
            float dx = std::max({m + r - x, 0.0f, x - (w - m - r)}),
                  dy = std::max({m + r - y, 0.0f, y - (h - m - r)});
            // The same corner test as roundRect, on a square inset by the margin m.
            return x >= m && x < w - m && y >= m && y < h - m && dx * dx + dy * dy <= r * r;
        }
        float dx = x - w / 2, dy = y - h / 2;
        return dx * dx + dy * dy <= (w * 0.47f) * (w * 0.47f);
    };
    // Limits a layer to the badge outline by requiring both tests. Capturing by reference works
    // because fill finishes with the test before it returns.
    auto clip = [&](const std::function<bool(float, float)>& f, Rgba col) {
        c.fill([&](float x, float y) { return inside(x, y) && f(x, y); }, col);
    };
    clip([](float, float) { return true; }, kGrass);
    clip([=](float x, float) { return x > w * 0.26f && x < w * 0.74f; }, kRoad);
    clip([=](float x, float) { return (x > w * 0.27f && x < w * 0.29f) || (x > w * 0.71f && x < w * 0.73f); },
         Hex(0xf2f2f2));
    // The pattern repeats every 0.2 of the height and is painted for the first half, giving five
    // dashes from the top.
    clip([=](float x,
             float y) { return x > w * 0.492f && x < w * 0.508f && std::fmod(y, h * 0.2f) < h * 0.1f; },
         Hex(0xf2f2f2, 0.9f));
    for (float sx : {0.34f, 0.38f, 0.62f, 0.66f})
        clip([=](float x,
                 float y) { return std::abs(x - w * sx) < w * 0.006f && y > h * 0.66f && y < h * 0.86f; },
             Hex(0xffffff, 0.7f));
    // Drawn without clip, so its box must stay inside every outline. Its farthest corner is 0.13
    // across and 0.28 down from the centre, a distance of about 0.31 of the width, within the 0.4
    // circle that launchers keep.
    Car(c, w * 0.37f, h * 0.22f, w * 0.26f, h * 0.46f, kRed);
    c.fill(
        [&](float x, float y) {
            if (shape != BadgeShape::Round) return false;
            float dx = x - w / 2, dy = y - h / 2, d = std::sqrt(dx * dx + dy * dy);
            // The rim runs from 0.455 to 0.49 of the width and so straddles the clip edge at 0.47,
            // covering the seam.
            return d <= w * 0.49f && d >= w * 0.455f;
        },
        kYellow);
}

} // namespace

// Draw functions take just a canvas, so painters with further arguments are wrapped in lambdas.
// Sprites() appends this list to the game's data.
std::vector<SpriteDef> MenuSprites() {
    return {
        {"menu_button", 288, 96, Button},
        {"menu_sound_on", 128, 128, [](Canvas& c) { Speaker(c, true); }},
        {"menu_sound_off", 128, 128, [](Canvas& c) { Speaker(c, false); }},
        {"menu_share", 128, 128, ShareIcon},
        {"menu_rate", 128, 128, RateIcon},
        {"menu_pointer", 96, 96, Pointer},
        {"menu_logo", 384, 384, [](Canvas& c) { Badge(c, BadgeShape::Round); }},
        // The desktop icon (installed as kestrun.png).
        {"app_icon", 256, 256, [](Canvas& c) { Badge(c, BadgeShape::Square); }},
    };
}

// The web app's icons, in the sizes phones ask for; not game data.
std::vector<SpriteDef> WebIcons() {
    // Sprites() does not include this list, so callers must ask for it by itself.
    return {
        {"icon-192", 192, 192, [](Canvas& c) { Badge(c, BadgeShape::Square); }},
        {"icon-512", 512, 512, [](Canvas& c) { Badge(c, BadgeShape::Square); }},
        {"icon-maskable-512", 512, 512, [](Canvas& c) { Badge(c, BadgeShape::FullBleed); }},
    };
}

} // namespace spritegen
