// The race interface's sprites: panel frames, round icon buttons, the world
// overlays (points bonus, checkpoint, goal) and the out-of-fuel art. Words on
// sprites are set in a small block font of our own.
#include <cstring>
#include <map>
#include <string>

#include "Paint.h"

namespace spritegen {

namespace {

// Builds the list of interface sprites, pairing a name and pixel size with a function that draws
// on a canvas of that size. Those functions share a few builders: panels and wide buttons stack
// rounded rectangles, round buttons take an icon drawer, and the bonus and banners go through the
// block lettering. Nothing is erased, so shapes are painted back to front and a rim is whatever a
// later, smaller shape leaves uncovered. Changing the order of the calls therefore changes the
// picture.
const Rgba kNavy = Hex(0x1b2440), kNavyDeep = Hex(0x0f1529), kGold = Hex(0xffd23f), kGoldDark = Hex(0xc28f12),
           kWhite = Hex(0xffffff), kInk = Hex(0x10131c), kRed = Hex(0xe8452c), kGreen = Hex(0x38b865),
           kGrey = Hex(0x5c6478);

// 5 x 7 glyphs, one string per row, '#' lit.
const std::map<char, const char*>& Glyphs() {
    // The seven rows are joined end to end, so a glyph needs exactly 35 characters: cell (row,
    // col) is read at row * 5 + col, up to index 34. Only the characters listed here can be drawn,
    // so a word with a new letter needs its glyph added first.
    static const std::map<char, const char*> g = {
        {'0', ".###.#...##..###.#.###..##...#.###."}, {'3', "####.....#...#...##.....##...#.###."},
        {'+', ".......#....#..#####..#....#......."}, {'A', ".###.#...##...#######...##...##...#"},
        {'C', ".###.#...##....#....#....#...#.###."}, {'E', "######....#....####.#....#....#####"},
        {'G', ".###.#...##....#.####...##...#.####"}, {'H', "#...##...##...#######...##...##...#"},
        {'I', ".###...#....#....#....#....#...###."}, {'K', "#...##..#.#.#..##...#.#..#..#.#...#"},
        {'L', "#....#....#....#....#....#....#####"}, {'N', "#...###..##.#.##..###...##...##...#"},
        {'O', ".###.#...##...##...##...##...#.###."}, {'P', "####.#...##...#####.#....#....#...."},
        {'T', "#####..#....#....#....#....#....#.."}, {' ', "..................................."},
    };
    return g;
}

// Block lettering centred in the box: a dark rim, then the face with a
// lighter top half, as arcade titles are.
void Lettering(Canvas& c, const std::string& text, float cx, float cy, float cell, Rgba face, Rgba rim) {
    // A letter advances by six cells, five lit columns and one gap, and the gap after the last
    // letter is taken off so that centring is true. "GOAL" at cell 14 is 4 * 84 - 14 = 322 pixels
    // wide.
    const float gap = cell;
    const float w = static_cast<float>(text.size()) * (5 * cell + gap) - gap;
    const float x0 = cx - w / 2, y0 = cy - 3.5f * cell;
    // Draws the whole text once. The rim pass must finish for all letters before the face pass,
    // otherwise the rim of one letter would cover the edge of the letter before it.
    auto pass = [&](float grow, Rgba colour, bool shade) {
        for (size_t i = 0; i < text.size(); ++i) {
            auto it = Glyphs().find(text[i]);
            // A character without a glyph draws nothing but still takes up its slot, because x is
            // worked out from i.
            if (it == Glyphs().end()) continue;
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col) {
                    if (it->second[row * 5 + col] != '#') continue;
                    float x = x0 + static_cast<float>(i) * (5 * cell + gap) + static_cast<float>(col) * cell;
                    float y = y0 + static_cast<float>(row) * cell;
                    Rgba use = shade && row < 3 ? Shade(colour, 1.3f) : colour;
                    // The extra half pixel on each side makes neighbouring cells overlap, so a
                    // stroke reads as one piece.
                    c.roundRect(x - grow - 0.5f, y - grow - 0.5f, cell + 2 * grow + 1, cell + 2 * grow + 1,
                                cell * 0.18f + grow, use);
                }
        }
    };
    // The rim grows 0.55 of a cell on each side, a little over half the gap, so the rims of
    // neighbouring letters can meet and form one dark backing.
    pass(cell * 0.55f, rim, false);
    pass(0, face, true);
}

// A framed panel: shadow, gold rim, navy face.
void Panel(Canvas& c, Rgba face, Rgba rim) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    // The rim thickness has a floor of 5 pixels so that low panels keep a visible frame: at a
    // height of 150 the factor gives only 4.2, while at 380 it gives 10.6.
    const float r = std::min(w, h) * 0.09f, b = std::max(5.0f, std::min(w, h) * 0.028f);
    c.roundRect(4, 7, w - 8, h - 8, r, Hex(0x000000, 0.45f));
    // Ends at w - 6 and h - 8, while the shadow ends at w - 4 and h - 1, so 2 pixels of shadow
    // show on the right and 7 below.
    c.roundRect(2, 2, w - 8, h - 10, r, rim);
    c.roundRect(2 + b, 2 + b, w - 8 - 2 * b, h - 10 - 2 * b, r - b * 0.6f, Shade(rim, 0.55f));
    c.roundRect(2 + 1.6f * b, 2 + 1.6f * b, w - 8 - 3.2f * b, h - 10 - 3.2f * b, r - b, face);
    // Starts and stops one radius in from the ends of the face to keep clear of the rounded
    // corners.
    c.rect(2 + 1.6f * b + r, 2 + 1.9f * b, w - 8 - 3.2f * b - 2 * r, 2,
           Hex(0xffffff, 0.18f)); // rim highlight
}

// A round button: dark rim, coloured disc with a sheen; the icon is drawn by `icon`
// in a unit box centred at the middle.
void RoundButton(Canvas& c, Rgba disc, const std::function<void(Canvas&, float, float, float)>& icon) {
    // Only the width is read, so the canvas has to be square. At 160 pixels the disc radius is
    // 73.6 and the shadow, set 4 pixels lower, still ends inside the canvas at 157.6.
    const float w = static_cast<float>(c.width());
    const float m = w / 2, r = w * 0.46f;
    c.ellipse(m, m + w * 0.025f, r, r, Hex(0x000000, 0.45f));
    c.ellipse(m, m, r, r, kInk);
    c.ellipse(m, m, r * 0.9f, r * 0.9f, Shade(disc, 0.7f));
    c.ellipse(m, m - r * 0.04f, r * 0.82f, r * 0.82f, disc);
    c.ellipse(m, m - r * 0.38f, r * 0.6f, r * 0.34f, Hex(0xffffff, 0.16f));
    // Called last so that the icon lies over the sheen. It gets half the disc radius as its
    // half-size, 36.8 pixels on a 160 pixel button.
    icon(c, m, m, r * 0.5f);
}

// A pill-shaped button for text. The margins are fixed pixels, while the corner radius follows the
// height; the face ends 4 pixels above the darker shape beneath it, which leaves a lip along the
// bottom.
void WideButton(Canvas& c, Rgba face) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    const float r = h * 0.4f;
    c.roundRect(2, 5, w - 4, h - 6, r, Hex(0x000000, 0.45f));
    c.roundRect(2, 2, w - 4, h - 6, r, kInk);
    c.roundRect(5, 5, w - 10, h - 12, r - 3, Shade(face, 0.7f));
    c.roundRect(6, 5, w - 12, h - 16, r - 4, face);
    c.roundRect(12, 8, w - 24, (h - 16) * 0.38f, r * 0.5f, Hex(0xffffff, 0.18f));
}

// --- icons, drawn white in a box of half-size s around (x, y)

void IconPause(Canvas& c, float x, float y, float s) {
    c.roundRect(x - s * 0.62f, y - s * 0.75f, s * 0.45f, s * 1.5f, s * 0.1f, kWhite);
    c.roundRect(x + s * 0.17f, y - s * 0.75f, s * 0.45f, s * 1.5f, s * 0.1f, kWhite);
}

void IconPlay(Canvas& c, float x, float y, float s) {
    // The box of the triangle sits 0.15 s right of centre because its mass lies towards the flat
    // side; this brings the centroid to within 0.1 s of the middle.
    c.polygon({{x - s * 0.55f, y - s * 0.85f}, {x + s * 0.85f, y}, {x - s * 0.55f, y + s * 0.85f}}, kWhite);
}

void IconHome(Canvas& c, float x, float y, float s) {
    c.polygon({{x, y - s * 0.95f}, {x + s * 0.95f, y - s * 0.05f}, {x - s * 0.95f, y - s * 0.05f}}, kWhite);
    c.rect(x - s * 0.65f, y - s * 0.1f, s * 1.3f, s * 0.95f, kWhite);
    // The door is a darker green rather than a hole, so this icon suits a green disc.
    c.rect(x - s * 0.2f, y + s * 0.3f, s * 0.4f, s * 0.55f, Shade(kGreen, 0.8f));
}

// Makes a ring by covering the middle of a white disc. `hole` must be the colour of the button
// behind it, as both the centre and the gap are painted over, not cut out.
void IconReplay(Canvas& c, float x, float y, float s, Rgba hole) {
    c.ellipse(x, y, s * 0.85f, s * 0.85f, kWhite);
    c.ellipse(x, y, s * 0.5f, s * 0.5f, hole);
    // Break the ring at the top right and put an arrow head on it.
    c.polygon({{x, y}, {x + s, y - s * 1.0f}, {x + s, y + s * 0.05f}}, hole);
    // Has to follow the wedge, which would otherwise paint over the arrow head.
    c.polygon({{x + s * 0.35f, y - s * 0.95f}, {x + s * 0.95f, y - s * 0.3f}, {x + s * 0.1f, y - s * 0.2f}},
              kWhite);
}

void IconSpeaker(Canvas& c, float x, float y, float s) {
    c.rect(x - s * 0.85f, y - s * 0.3f, s * 0.4f, s * 0.6f, kWhite);
    // The cone starts 0.05 s inside the box so that no seam shows between the two.
    c.polygon({{x - s * 0.5f, y - s * 0.3f},
               {x + s * 0.05f, y - s * 0.8f},
               {x + s * 0.05f, y + s * 0.8f},
               {x - s * 0.5f, y + s * 0.3f}},
              kWhite);
}

void IconStar(Canvas& c, float x, float y, float s) {
    std::vector<std::pair<float, float>> pts;
    for (int i = 0; i < 10; ++i) {
        // Starts at minus a quarter turn, which is straight up because y grows downwards, then
        // steps 36 degrees. Even points lie on the outer radius and odd ones on the inner.
        float a = -1.5707963f + static_cast<float>(i) * 3.14159265f / 5;
        float r = (i % 2 == 0) ? s * 0.95f : s * 0.4f;
        pts.push_back({x + r * std::cos(a), y + r * std::sin(a)});
    }
    c.polygon(pts, kWhite);
}

void IconShare(Canvas& c, float x, float y, float s) {
    const float ax = x + s * 0.55f, ay = y - s * 0.6f, bx = x - s * 0.6f, by = y, cx = x + s * 0.55f,
                cy = y + s * 0.6f;
    // Widens a line into a quad by moving both ends 0.1 s along the unit normal, giving a bar 0.2
    // s thick. The ends must differ, since the length is a divisor.
    auto bar = [&](float x1, float y1, float x2, float y2) {
        float dx = x2 - x1, dy = y2 - y1, len = std::sqrt(dx * dx + dy * dy), nx = -dy / len * s * 0.1f,
              ny = dx / len * s * 0.1f;
        c.polygon({{x1 + nx, y1 + ny}, {x2 + nx, y2 + ny}, {x2 - nx, y2 - ny}, {x1 - nx, y1 - ny}}, kWhite);
    };
    bar(ax, ay, bx, by);
    bar(bx, by, cx, cy);
    for (auto [px, py] : {std::pair{ax, ay}, std::pair{bx, by}, std::pair{cx, cy}})
        c.ellipse(px, py, s * 0.28f, s * 0.28f, kWhite);
}

// A fuel can seen from the side, with its pump spout.
void FuelCan(Canvas& c, float x, float y, float s, Rgba body) {
    c.roundRect(x - s * 0.55f, y - s * 0.6f, s * 1.1f, s * 1.5f, s * 0.18f, Shade(body, 0.6f));
    // Inset by 0.07 s on all sides, which leaves the darker shape as an outline.
    c.roundRect(x - s * 0.48f, y - s * 0.53f, s * 0.96f, s * 1.36f, s * 0.14f, body);
    c.roundRect(x - s * 0.35f, y - s * 0.85f, s * 0.5f, s * 0.3f, s * 0.08f, Shade(body, 0.6f));
    c.polygon({{x + s * 0.3f, y - s * 0.6f},
               {x + s * 0.7f, y - s * 0.95f},
               {x + s * 0.8f, y - s * 0.85f},
               {x + s * 0.45f, y - s * 0.45f}},
              Shade(body, 0.6f));
    c.rect(x - s * 0.3f, y - s * 0.05f, s * 0.6f, s * 0.12f, Shade(body, 1.35f));
}

// Two diagonal bars that just fill a box of half-size s. The ends are cut at t along each side, so
// a bar is t times the square root of 2 thick: t = 9 gives about 12.7 pixels.
void Cross(Canvas& c, float x, float y, float s, float t, Rgba col) {
    c.polygon({{x - s, y - s + t}, {x - s + t, y - s}, {x + s, y + s - t}, {x + s - t, y + s}}, col);
    c.polygon({{x + s - t, y - s}, {x + s, y - s + t}, {x - s + t, y + s}, {x - s, y + s - t}}, col);
}

// Chequered band along the top and bottom edges.
void Chequers(Canvas& c, float y, float h, float cell) {
    const float w = static_cast<float>(c.width());
    // A cell is drawn when its start lies inside the band, so the last column may run past the
    // edge. For the 512 by 220 goal banner the cells are 13.2 pixels, giving 39 columns and 2
    // rows.
    for (int i = 0; static_cast<float>(i) * cell < w; ++i)
        for (int j = 0; static_cast<float>(j) * cell < h; ++j)
            c.rect(static_cast<float>(i) * cell, y + static_cast<float>(j) * cell, cell, cell,
                   (i + j) % 2 ? kInk : kWhite);
}

void Banner(Canvas& c, const std::string& word, Rgba face, Rgba band, float cell, bool chequered) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    c.roundRect(6, 10, w - 12, h - 14, h * 0.12f, Hex(0x000000, 0.4f));
    c.roundRect(4, 4, w - 12, h - 14, h * 0.12f, kInk);
    c.roundRect(10, 10, w - 24, h - 26, h * 0.09f, band);
    if (chequered) {
        Chequers(c, 10, h * 0.12f, h * 0.06f);
        // Ends at h - 16, the lower edge of the coloured band, just as the first strip starts at
        // its upper edge.
        Chequers(c, h - 16 - h * 0.12f, h * 0.12f, h * 0.06f);
    }
    // The plate leaves more room on the right than on the left for its shadow, so its middle is at
    // w / 2 - 2 and the word moves with it.
    Lettering(c, word, w / 2 - 2, h / 2 - 2, cell, face, kInk);
}

} // namespace

// Only hands over the drawing functions; none is called here. Entries drawn with plain pixel
// numbers are tied to the size beside them, so change both together.
std::vector<SpriteDef> InterfaceSprites() {
    return {
        // Panels, each at the shape it is shown at so the rim keeps its width.
        {"ui_panel_tall", 450, 620, [](Canvas& c) { Panel(c, kNavy, kGold); }},
        {"ui_panel_box", 430, 500, [](Canvas& c) { Panel(c, kNavy, kGold); }},
        {"ui_panel_mid", 450, 380, [](Canvas& c) { Panel(c, kNavy, kGold); }},
        {"ui_panel_wide", 430, 170, [](Canvas& c) { Panel(c, kNavy, kGold); }},
        {"ui_panel_alert", 430, 150, [](Canvas& c) { Panel(c, Hex(0x3a1420), kRed); }},
        {"ui_hud_bar", 540, 100,
         [](Canvas& c) {
             const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
             // One rectangle per pixel row makes the fade: opacity drops from 0.92 at the top to
             // about 0.57 at the bottom.
             for (int y = 0; y < c.height(); ++y)
                 c.rect(0, static_cast<float>(y), w, 1,
                        Hex(0x0f1529, 0.92f - 0.35f * static_cast<float>(y) / h));
             c.rect(0, h - 6, w, 4, kGold);
             c.rect(0, h - 2, w, 2, kGoldDark);
         }},
        // Round buttons.
        {"ui_btn_pause", 160, 160, [](Canvas& c) { RoundButton(c, Hex(0x2f6fd8), IconPause); }},
        {"ui_btn_resume", 160, 160, [](Canvas& c) { RoundButton(c, kGreen, IconPlay); }},
        {"ui_btn_home", 160, 160, [](Canvas& c) { RoundButton(c, kGreen, IconHome); }},
        {"ui_btn_replay", 160, 160,
         [](Canvas& c) {
             RoundButton(c, Hex(0xf08a1c), [](Canvas& k, float x, float y, float s) {
                 // Ring and arrow head together span -0.95 s to 0.85 s, so moving them down 0.05 s
                 // centres them. The colour must match the disc above.
                 IconReplay(k, x, y + s * 0.05f, s, Hex(0xf08a1c));
             });
         }},
        {"ui_btn_audio_on", 160, 160,
         [](Canvas& c) {
             RoundButton(c, Hex(0x2f6fd8), [](Canvas& k, float x, float y, float s) {
                 IconSpeaker(k, x - s * 0.2f, y, s);
                 for (float r : {0.55f, 0.9f}) {
                     // Each sound wave is a slice of a ring 0.14 s thick, kept to the right of the
                     // speaker and within about 50 degrees of level. For r = 0.55 and s = 36.8 it
                     // runs from 20.2 to 25.4 pixels.
                     k.fill(
                         [=](float px, float py) {
                             float dx = px - (x - s * 0.1f), dy = py - y, d = std::sqrt(dx * dx + dy * dy);
                             return dx > 0 && std::abs(dy) < dx * 1.2f && d > s * r && d < s * (r + 0.14f);
                         },
                         kWhite);
                 }
             });
         }},
        {"ui_btn_audio_off", 160, 160,
         [](Canvas& c) {
             RoundButton(c, kGrey, [](Canvas& k, float x, float y, float s) {
                 IconSpeaker(k, x - s * 0.2f, y, s);
                 // Spans 0.23 s to 0.87 s, clear of the speaker, whose cone ends at -0.15 s after
                 // its shift to the left.
                 Cross(k, x + s * 0.55f, y, s * 0.32f, s * 0.14f, kRed);
             });
         }},
        {"ui_btn_rate", 160, 160, [](Canvas& c) { RoundButton(c, kGoldDark, IconStar); }},
        {"ui_btn_share", 160, 160, [](Canvas& c) { RoundButton(c, Hex(0x8a4fd8), IconShare); }},
        {"ui_btn_green", 280, 70, [](Canvas& c) { WideButton(c, kGreen); }},
        {"ui_btn_grey", 200, 56, [](Canvas& c) { WideButton(c, kGrey); }},
        // World overlays.
        {"ui_points_bonus", 256, 96, [](Canvas& c) { Lettering(c, "+3000", 128, 48, 8.5f, kGold, kInk); }},
        {"ui_checkpoint_box", 512, 150,
         [](Canvas& c) { Banner(c, "CHECKPOINT", kWhite, kGreen, 7.5f, false); }},
        {"ui_goal_box", 512, 220, [](Canvas& c) { Banner(c, "GOAL", kGold, kRed, 14, true); }},
        {"ui_fuel_empty", 128, 128,
         [](Canvas& c) {
             FuelCan(c, 60, 70, 52, kRed);
             // Drawn after the can so that it lies over the lower right corner.
             Cross(c, 92, 96, 20, 9, kWhite);
         }},
        // More games.
        {"ui_game_placeholder", 160, 160,
         [](Canvas& c) {
             c.roundRect(6, 6, 148, 148, 26, Hex(0x2a3456));
             c.roundRect(30, 58, 100, 52, 24, kWhite);
             // This bar and the next cross at (51, 84) in the tile's own colour, so the direction
             // pad looks cut out of the white body.
             c.rect(47, 72, 8, 24, Hex(0x2a3456));
             c.rect(39, 80, 24, 8, Hex(0x2a3456));
             c.ellipse(104, 76, 6, 6, kRed);
             c.ellipse(116, 90, 6, 6, kGreen);
         }},
        {"ui_icon_frame", 160, 160,
         [](Canvas& c) {
             // Filling the outer shape minus the inner one in a single test leaves the middle
             // untouched; a smaller shape painted on top could not make it clear again.
             c.fill(
                 [](float px, float py) {
                     auto in = [&](float x, float y, float w, float h, float r) {
                         // Distance past the straight part of the side, zero between the corners.
                         // At the outer corner (0, 0) with r = 28 both distances are 28, and 1568
                         // exceeds 784, so the point is outside.
                         float dx = std::max({x + r - px, 0.0f, px - (x + w - r)});
                         float dy = std::max({y + r - py, 0.0f, py - (y + h - r)});
                         return px >= x && px < x + w && py >= y && py < y + h && dx * dx + dy * dy <= r * r;
                     };
                     return in(0, 0, 160, 160, 28) && !in(8, 8, 144, 144, 22);
                 },
                 kGold);
         }},
    };
}

} // namespace spritegen
