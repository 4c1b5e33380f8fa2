// The road world: road segments, traffic, road objects, the flyover figure,
// the finish and start lines and the mini map.
#include <cmath>

#include "Paint.h"

namespace spritegen {

namespace {

constexpr float kPi = 3.14159265358979f;

// --- road segments -------------------------------------------------------
// A segment is 9 units wide (the whole view) and h units long; these edge
// functions are the same ones the segment templates' wall colliders follow.
struct Edges {
    float left, right;
};
using Shape = Edges (*)(float y, float h);

// Maps y linearly to 0 at y0 and 1 at y1, and holds those values outside the range. y0 and y1 must
// differ, since their difference is the divisor.
float Ramp(float y, float y0, float y1) {
    return std::clamp((y - y0) / (y1 - y0), 0.0f, 1.0f);
}
// One raised cosine over the segment: 0 at y = 0, 1 at y = h / 2 and 0 again at y = h. The slope
// is zero at both ends as well, so a chicane meets a straight without a step or a kink.
float Bend(float y, float h) {
    return (1 - std::cos(2 * kPi * y / h)) / 2;
}

Edges Straight(float, float) {
    return {-2.6f, 2.6f};
}
// The half width is 2.6 up to y = 2, 2.15 at y = 7 and 1.7 from y = 12, so it ends at the width of
// Narrow. WorldSprites starts the water at y = 13, after the taper is done.
Edges NarrowIn(float y, float) {
    float hw = 2.6f - 0.9f * Ramp(y, 2, 12);
    return {-hw, hw};
}
Edges Narrow(float, float) {
    return {-1.7f, 1.7f};
}
// Mirrors NarrowIn: it stays at 1.7 until y = 4, past the end of the water at y = 3, then widens
// to the 2.6 of Straight by y = 14.
Edges NarrowOut(float y, float) {
    float hw = 1.7f + 0.9f * Ramp(y, 4, 14);
    return {-hw, hw};
}
// The centre shifts while the road tightens. Halfway up, s = 1 gives c = -0.9 and hw = 2.2, so the
// edges are -3.1 and 1.3; at both ends they are back at -2.6 and 2.6.
Edges ChicaneLeft(float y, float h) {
    float s = Bend(y, h), c = -0.9f * s, hw = 2.6f - 0.4f * s;
    return {c - hw, c + hw};
}
Edges ChicaneRight(float y, float h) {
    float s = Bend(y, h), c = 0.9f * s, hw = 2.6f - 0.4f * s;
    return {c - hw, c + hw};
}

struct Segment {
    Shape shape;
    float height;
    // With waterFrom above waterTo, as in the pair 1e9f, -1e9f, no y passes both tests and the
    // segment has no water. A value of 1e9f or -1e9f on one side alone carries the water through
    // to that edge of the segment.
    float waterFrom, waterTo; // the stretch (local y) where the road is a bridge
};

const Rgba kAsphalt = Hex(0x414248), kLine = Hex(0xf0f0ea), kKerbRed = Hex(0xc8302a),
           kKerbWhite = Hex(0xeeeeee), kGrass = Hex(0x3f8a3c), kGrassDark = Hex(0x33752f),
           kWater = Hex(0x2f6fa8), kRail = Hex(0xa9acb2), kSand = Hex(0xcdb77a);

// Colour of the point (x, y) in segment units, y up from the bottom edge.
Rgba SegmentPoint(const Segment& s, float x, float y) {
    Edges e = s.shape(y, s.height);
    const float kerb = 0.22f;
    bool water = y >= s.waterFrom && y <= s.waterTo;
    // The road is tested before the water, so on a bridge the asphalt hides the water, which shows
    // only beyond the rails.
    if (x >= e.left && x <= e.right) {
        float centre = (e.left + e.right) / 2;
        float fromEdge = std::min(x - e.left, e.right - x);
        // The edge line starts 0.1 units inside the asphalt and is 0.08 wide, about three pixels
        // at 40 pixels per unit. It is measured from the nearer edge, so it follows bends and
        // tapers on both sides.
        if (fromEdge >= 0.1f && fromEdge <= 0.18f) return kLine;
        // Dashes every 4 units, so segments of any height that is a multiple of 4 join up.
        if (std::fabs(x - centre) <= 0.05f && std::fmod(y, 4.0f) < 2.0f) return kLine;
        // The speckle cells are 1/20 unit, or two pixels, across. x * 20 goes down to about -90,
        // and adding 500 keeps the column index positive.
        float n = Noise(static_cast<int>(x * 20) + 500, static_cast<int>(y * 20), 3);
        return Shade(kAsphalt, 0.94f + 0.1f * n);
    }
    float out = x < e.left ? e.left - x : x - e.right;
    if (out <= kerb) {
        if (water) {
            // A rail post fills the first 0.12 of every unit of y, so posts stay evenly spaced
            // across joins between segments of whole height.
            bool post = std::fmod(y, 1.0f) < 0.12f;
            return post ? Shade(kRail, 0.7f) : Shade(kRail, out < 0.08f ? 1.15f : 0.95f);
        }
        // Each colour lasts half a unit: y from 0 to 0.5 is red, 0.5 to 1 white. The pair repeats
        // every unit, so whole heights join without a doubled block.
        bool red = static_cast<int>(std::floor(y * 2)) % 2 == 0;
        return red ? kKerbRed : kKerbWhite;
    }
    if (water) {
        const float k = 2 * kPi / 8; // ripples repeat every 8 units too
        // Both y terms are whole multiples of k, which is what makes the pattern repeat after 8
        // units. A factor such as 1.5 would leave a visible seam between segments.
        float ripple = std::sin(y * 6 * k + std::sin(x * 1.7f) * 2) * std::sin(x * 3.1f + y * k);
        return Shade(kWater, ripple > 0.72f ? 1.35f : 0.95f + 0.08f * ripple);
    }
    // Distance to the nearer end of the water. Points in the water have already returned, so the
    // sand covers only the 0.45 units of land beside it: y from 3 to 3.45 when the water ends at
    // 3.
    float bank = std::min(std::fabs(y - s.waterFrom), std::fabs(y - s.waterTo));
    if (s.waterTo > s.waterFrom && bank < 0.45f) return kSand;
    float n = Noise(static_cast<int>(x * 10) + 900, static_cast<int>(y * 10), 11);
    // Darker patches repeat every 8 units along the road, so segments join up.
    const float k = 2 * kPi / 8;
    // The y terms use k and 2 * k, so they keep the 8 unit period; the factors on x are free, as
    // segments are never joined sideways here.
    float patch = std::sin(x * 1.3f + std::sin(y * k)) * std::sin(y * 2 * k + x * 0.4f);
    return Shade(patch > 0.6f ? kGrassDark : kGrass, 0.96f + 0.08f * n);
}

// At this scale the 9 unit view is 360 pixels wide, and segments of 16 and 8 units are 640 and 320
// pixels high.
constexpr int kPixelsPerUnit = 40;

// Paints the ground pixel by pixel from SegmentPoint, then scatters trees over it. Both passes ask
// the same shape function for the edges, so a change to a shape moves the road and the planting
// together.
void DrawSegment(Canvas& c, const Segment& s) {
    const int w = c.width(), h = c.height();
    const float ppu = kPixelsPerUnit;
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            // Averages four samples per pixel, at 0.25 and 0.75 across and down, to soften the
            // edges of lines and kerbs.
            Rgba sum{0, 0, 0, 0};
            for (int sy = 0; sy < 2; ++sy)
                for (int sx = 0; sx < 2; ++sx) {
                    float x = (static_cast<float>(px) + 0.25f + 0.5f * static_cast<float>(sx)) / ppu - 4.5f;
                    // Canvas rows run down while segment y runs up, hence the subtraction. For a
                    // 16 unit segment the first sample of the top row is at y = 15.99375, and the
                    // last sample of the bottom row is at 0.00625, so y stays inside the segment.
                    float y =
                        s.height - (static_cast<float>(py) + 0.25f + 0.5f * static_cast<float>(sy)) / ppu;
                    Rgba p = SegmentPoint(s, x, y);
                    sum.r += p.r / 4, sum.g += p.g / 4, sum.b += p.b / 4;
                }
            // Alpha is not summed with the colours, so it is set here to make the ground opaque.
            sum.a = 1;
            c.blend(px, py, sum, 1);
        }
    // Trees and bushes on the grass, clear of the barrier and inside the segment.
    const float cell = 1.3f;
    // Each 1.3 unit cell holds at most one tree. A 16 unit segment has 13 rows of 7 cells.
    for (int j = 0; static_cast<float>(j) * cell < s.height; ++j)
        for (int i = 0; static_cast<float>(i) * cell < 9; ++i) {
            // The height is part of the seed, so 8 and 16 unit segments choose their cells
            // differently. Segments of equal height start from the same candidates, and only the
            // tests below tell them apart.
            float r0 = Noise(i, j, 41 + static_cast<uint32_t>(s.height));
            if (r0 < 0.45f) continue;
            float x = -4.5f + (static_cast<float>(i) + 0.2f + 0.6f * Noise(i, j, 42)) * cell;
            float y = (static_cast<float>(j) + 0.2f + 0.6f * Noise(i, j, 43)) * cell;
            float r = 0.25f + 0.3f * Noise(i, j, 44);
            // A tree that crossed the top or bottom edge would be cut off where the next segment
            // begins, so it is dropped.
            if (y - r < 0 || y + r > s.height) continue;
            bool clear = true;
            // Checks the road at slices half a radius apart over the tree's height, because the
            // edges can move within that span in a bend or taper.
            for (float dy = -r; dy <= r && clear; dy += r / 2) {
                float yy = std::clamp(y + dy, 0.0f, s.height);
                Edges e = s.shape(yy, s.height);
                // The full radius is used at every slice, which is stricter than the round outline
                // needs. The 0.6 gap also clears the 0.22 wide kerb or rail.
                clear = x + r < e.left - 0.6f || x - r > e.right + 0.6f;
                // The 0.5 margin keeps trees off the 0.45 wide sand as well as the water. A
                // segment that is water from end to end therefore gets none.
                clear = clear && !(yy >= s.waterFrom - 0.5f && yy <= s.waterTo + 0.5f);
            }
            if (!clear) continue;
            float cx = (x + 4.5f) * ppu, cy = (s.height - y) * ppu, pr = r * ppu;
            // Painted from the bottom up: a shadow shifted down and right, the crown, then two
            // lighter spots shifted up and left, as if lit from the top left.
            c.ellipse(cx + pr * 0.25f, cy + pr * 0.25f, pr, pr, Hex(0x000000, 0.25f));
            c.ellipse(cx, cy, pr, pr, Hex(0x1f5a23));
            c.ellipse(cx - pr * 0.25f, cy - pr * 0.25f, pr * 0.6f, pr * 0.6f, Hex(0x2f7a31));
            c.ellipse(cx - pr * 0.35f, cy - pr * 0.35f, pr * 0.25f, pr * 0.25f, Hex(0x4a9a45));
        }
}

// The canvas size comes from the segment's own height, which must be a whole number because the
// cast drops any fraction before scaling. The lambda keeps its own copy of s, so the drawing does
// not depend on the caller's object.
SpriteDef SegmentSprite(const char* name, Segment s) {
    return {name, 9 * kPixelsPerUnit, static_cast<int>(s.height) * kPixelsPerUnit,
            [s](Canvas& c) { DrawSegment(c, s); }};
}

// --- traffic ---------------------------------------------------------------

// A low coupe seen from above, nose up; the enemy cars beside the base set.
void Coupe(Canvas& c, Rgba body) {
    // All positions are fractions of the canvas, with the nose at y = 0; only some corner radii
    // are fixed pixels.
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    const Rgba tyre = Hex(0x1a1a1c), glass = Hex(0x1d2a38);
    // The tyres go first so that the body covers their inner part. They start at 0.03 of the width
    // and the body at 0.09, which leaves about 6 of 96 pixels showing.
    for (float ty : {h * 0.14f, h * 0.7f}) {
        c.roundRect(w * 0.03f, ty, w * 0.15f, h * 0.16f, 4, tyre);
        c.roundRect(w * 0.82f, ty, w * 0.15f, h * 0.16f, 4, tyre);
    }
    // A darker, slightly larger shape under the body leaves a thin rim around it.
    c.roundRect(w * 0.09f, h * 0.03f, w * 0.82f, h * 0.94f, w * 0.3f, Shade(body, 0.55f));
    c.roundRect(w * 0.12f, h * 0.045f, w * 0.76f, h * 0.91f, w * 0.27f, body);
    c.polygon({{w * 0.22f, h * 0.4f}, {w * 0.78f, h * 0.4f}, {w * 0.72f, h * 0.5f}, {w * 0.28f, h * 0.5f}},
              glass);
    c.roundRect(w * 0.27f, h * 0.5f, w * 0.46f, h * 0.2f, 8, Shade(body, 0.85f));
    c.polygon({{w * 0.28f, h * 0.7f}, {w * 0.72f, h * 0.7f}, {w * 0.76f, h * 0.77f}, {w * 0.24f, h * 0.77f}},
              glass);
    c.roundRect(w * 0.3f, h * 0.12f, w * 0.4f, h * 0.2f, 6, Shade(body, 0.8f)); // bonnet scoop
    c.roundRect(w * 0.17f, h * 0.04f, w * 0.16f, h * 0.04f, 3, Hex(0xfff3b0));
    c.roundRect(w * 0.67f, h * 0.04f, w * 0.16f, h * 0.04f, 3, Hex(0xfff3b0));
    c.roundRect(w * 0.18f, h * 0.925f, w * 0.2f, h * 0.035f, 3, Hex(0xc81010));
    c.roundRect(w * 0.62f, h * 0.925f, w * 0.2f, h * 0.035f, 3, Hex(0xc81010));
}

// A lorry seen from above: cab at the top, a long box behind it.
void Truck(Canvas& c, Rgba cab, Rgba box) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    const Rgba tyre = Hex(0x18181a);
    // One axle lies under the cab and four under the box. They are painted first, so only the
    // outer strip of each tyre stays visible.
    for (float ty : {0.07f, 0.42f, 0.52f, 0.82f, 0.9f}) {
        c.roundRect(w * 0.0f, h * ty, w * 0.12f, h * 0.065f, 3, tyre);
        c.roundRect(w * 0.88f, h * ty, w * 0.12f, h * 0.065f, 3, tyre);
    }
    c.roundRect(w * 0.08f, h * 0.01f, w * 0.84f, h * 0.22f, 10, Shade(cab, 0.6f));
    c.roundRect(w * 0.1f, h * 0.015f, w * 0.8f, h * 0.205f, 9, cab);
    c.roundRect(w * 0.16f, h * 0.03f, w * 0.68f, h * 0.05f, 5, Hex(0x223344)); // windscreen
    c.roundRect(w * 0.2f, h * 0.1f, w * 0.6f, h * 0.1f, 6, Shade(cab, 1.2f));
    c.rect(w * 0.3f, h * 0.225f, w * 0.4f, h * 0.025f, Hex(0x2a2a2a)); // coupling
    c.roundRect(w * 0.05f, h * 0.25f, w * 0.9f, h * 0.74f, 5, Shade(box, 0.7f));
    c.roundRect(w * 0.08f, h * 0.255f, w * 0.84f, h * 0.73f, 4, box);
    // Seven lines split the box into eight equal panels.
    for (int i = 1; i < 8; ++i)
        c.rect(w * 0.08f, h * (0.255f + 0.73f * static_cast<float>(i) / 8), w * 0.84f, 2, Shade(box, 0.85f));
    c.rect(w * 0.15f, h * 0.97f, w * 0.7f, h * 0.015f, Hex(0xf5a623)); // rear bumper stripe
}

void FuelCan(Canvas& c) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    c.roundRect(w * 0.1f, h * 0.12f, w * 0.84f, h * 0.86f, 8, Hex(0x000000, 0.3f));
    c.roundRect(w * 0.06f, h * 0.08f, w * 0.84f, h * 0.86f, 8, Hex(0x8f1010));
    c.roundRect(w * 0.1f, h * 0.12f, w * 0.76f, h * 0.78f, 6, Hex(0xd42020));
    // This band and the next cross to form an X on the can's face; the white label painted later
    // covers the crossing.
    c.polygon({{w * 0.2f, h * 0.3f}, {w * 0.76f, h * 0.82f}, {w * 0.7f, h * 0.88f}, {w * 0.14f, h * 0.36f}},
              Hex(0xb01515));
    c.polygon({{w * 0.76f, h * 0.3f}, {w * 0.2f, h * 0.82f}, {w * 0.14f, h * 0.76f}, {w * 0.7f, h * 0.24f}},
              Hex(0xb01515));
    c.roundRect(w * 0.16f, h * 0.0f, w * 0.3f, h * 0.16f, 4, Hex(0x2a2a2a)); // handle
    c.roundRect(w * 0.58f, h * 0.0f, w * 0.2f, h * 0.14f, 4, Hex(0xf0c419)); // cap
    c.roundRect(w * 0.3f, h * 0.48f, w * 0.36f, h * 0.18f, 4, Hex(0xf7f7f7));
    c.rect(w * 0.34f, h * 0.54f, w * 0.28f, h * 0.06f, Hex(0xd42020));
}

void Pothole(Canvas& c) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    std::vector<std::pair<float, float>> rim, pit;
    for (int i = 0; i < 14; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / 14;
        // The same k scales the rim and the pit, so the pit keeps to three quarters of the rim's
        // radius and the two outlines cannot cross.
        float k = 0.8f + 0.2f * Noise(i, 1, 5);
        rim.push_back({w / 2 + std::cos(a) * w * 0.48f * k, h / 2 + std::sin(a) * h * 0.48f * k});
        pit.push_back({w / 2 + std::cos(a) * w * 0.36f * k, h / 2 + std::sin(a) * h * 0.36f * k});
    }
    c.polygon(rim, Hex(0x5a5a5e));
    c.polygon(pit, Hex(0x1e1e20));
    c.ellipse(w * 0.44f, h * 0.42f, w * 0.16f, h * 0.1f, Hex(0x4a6a88, 0.6f)); // a puddle's gleam
}

void Hole(Canvas& c) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    // Roadworks: a pit framed by striped barriers at both ends.
    std::vector<std::pair<float, float>> pit;
    for (int i = 0; i < 18; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / 18;
        float k = 0.85f + 0.15f * Noise(i, 2, 9);
        // The pit is flatter than it is wide, 0.34 against 0.44, to leave room for the barriers at
        // the top and bottom.
        pit.push_back({w / 2 + std::cos(a) * w * 0.44f * k, h / 2 + std::sin(a) * h * 0.34f * k});
    }
    c.ellipse(w / 2, h / 2, w * 0.48f, h * 0.4f, Hex(0x6b5a44));
    c.polygon(pit, Hex(0x0d0c0b));
    c.ellipse(w / 2, h * 0.56f, w * 0.3f, h * 0.18f, Hex(0x000000));
    for (float y0 : {0.0f, 0.86f}) {
        c.roundRect(w * 0.04f, h * y0, w * 0.92f, h * 0.14f, 3, Hex(0xf5f5f5));
        for (int i = 0; i < 6; ++i) {
            // Stripes start every sixth of the barrier's width. The last starts at about 0.807 and
            // its slanted foot ends at 0.947, inside the barrier's right end at 0.96.
            float x0 = w * (0.04f + 0.92f * static_cast<float>(i) / 6);
            c.polygon({{x0, h * y0},
                       {x0 + w * 0.08f, h * y0},
                       {x0 + w * 0.14f, h * (y0 + 0.14f)},
                       {x0 + w * 0.06f, h * (y0 + 0.14f)}},
                      Hex(0xe8501c));
        }
    }
}

// The flyover figure: a caped flyer of our own seen from above, arms ahead.
void Flyer(Canvas& c) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    const Rgba cape = Hex(0x17a589), capeDark = Hex(0x0e6b59), suit = Hex(0xf39c12), skin = Hex(0xe0a27a),
               belt = Hex(0x6c3483);
    // The layers go from the lowest up: dark cape, lighter cape, arms, body, legs, then the head
    // over the shoulders. Changing the order would hide parts of the figure.
    c.polygon({{w * 0.32f, h * 0.3f},
               {w * 0.68f, h * 0.3f},
               {w * 0.95f, h * 0.98f},
               {w * 0.72f, h * 0.9f},
               {w * 0.5f, h * 0.99f},
               {w * 0.28f, h * 0.9f},
               {w * 0.05f, h * 0.98f}},
              capeDark);
    c.polygon({{w * 0.34f, h * 0.3f},
               {w * 0.66f, h * 0.3f},
               {w * 0.86f, h * 0.9f},
               {w * 0.5f, h * 0.94f},
               {w * 0.14f, h * 0.9f}},
              cape);
    c.roundRect(w * 0.3f, h * 0.02f, w * 0.12f, h * 0.34f, 6, suit); // arms stretched ahead
    c.roundRect(w * 0.58f, h * 0.02f, w * 0.12f, h * 0.34f, 6, suit);
    c.ellipse(w * 0.36f, h * 0.03f, w * 0.07f, h * 0.035f, skin);
    c.ellipse(w * 0.64f, h * 0.03f, w * 0.07f, h * 0.035f, skin);
    c.roundRect(w * 0.36f, h * 0.3f, w * 0.28f, h * 0.34f, 12, suit);            // body
    c.rect(w * 0.36f, h * 0.56f, w * 0.28f, h * 0.04f, belt);                    // belt
    c.roundRect(w * 0.37f, h * 0.6f, w * 0.11f, h * 0.3f, 6, Shade(suit, 0.8f)); // legs
    c.roundRect(w * 0.52f, h * 0.6f, w * 0.11f, h * 0.3f, 6, Shade(suit, 0.8f));
    c.roundRect(w * 0.37f, h * 0.84f, w * 0.11f, h * 0.07f, 4, belt);
    c.roundRect(w * 0.52f, h * 0.84f, w * 0.11f, h * 0.07f, 4, belt);
    c.ellipse(w * 0.5f, h * 0.27f, w * 0.11f, h * 0.08f, Hex(0x3b2314)); // head, hair seen from above
    c.polygon({{w * 0.44f, h * 0.4f}, {w * 0.56f, h * 0.4f}, {w * 0.5f, h * 0.5f}},
              Hex(0xfdfefe)); // a star emblem
}

void Checkers(Canvas& c, int rows, Rgba a, Rgba b) {
    const int w = c.width(), h = c.height();
    int size = h / rows;
    for (int y = 0; y < h; y += size)
        for (int x = 0; x < w; x += size)
            c.rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(size),
                   static_cast<float>(size), ((x / size + y / size) % 2) ? b : a);
}

void StartLine(Canvas& c) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    c.rect(0, 0, w, h, Hex(0xf2f2f2, 0.95f));
    for (int i = 0; i < 8; ++i) {
        // Eight marks at a pitch of 0.125 fill the width; the last spans 0.905 to 0.965.
        float x = w * (0.03f + static_cast<float>(i) * 0.125f);
        c.polygon({{x, h * 0.2f}, {x + w * 0.06f, h * 0.2f}, {x + w * 0.03f, h * 0.8f}},
                  Hex(0x2ecc71)); // arrows ahead
    }
}

void MiniStrip(Canvas& c) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    // A radius of half the width rounds the ends into semicircles; the inner track does the same
    // with 0.15 for its width of 0.3.
    c.roundRect(0, 0, w, h, w / 2, Hex(0x101418, 0.55f));
    c.roundRect(w * 0.35f, h * 0.02f, w * 0.3f, h * 0.96f, w * 0.15f, Hex(0xd0d4da, 0.8f));
}

void Flag(Canvas& c, bool finish) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    c.rect(w * 0.1f, h * 0.05f, w * 0.1f, h * 0.9f, Hex(0x3a3a3a));
    if (finish) {
        // Four by three checks, starting at the pole's right side at 0.2 and ending at 0.9 of the
        // width.
        const int n = 4;
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < n; ++i)
                c.rect(w * 0.2f + static_cast<float>(i) * w * 0.7f / n,
                       h * 0.08f + static_cast<float>(j) * h * 0.15f, w * 0.7f / n, h * 0.15f,
                       (i + j) % 2 ? Hex(0x111111) : Hex(0xffffff));
    } else {
        c.polygon({{w * 0.2f, h * 0.06f}, {w * 0.95f, h * 0.28f}, {w * 0.2f, h * 0.5f}}, Hex(0x27ae60));
    }
}

void MiniCar(Canvas& c) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    // The dark disc is larger than the yellow one by 0.1 of the size, which leaves an outline of
    // about 2.4 pixels.
    c.ellipse(w / 2, h / 2, w * 0.48f, h * 0.48f, Hex(0x111111));
    c.ellipse(w / 2, h / 2, w * 0.38f, h * 0.38f, Hex(0xf1c40f));
    c.polygon({{w * 0.5f, h * 0.2f}, {w * 0.72f, h * 0.68f}, {w * 0.28f, h * 0.68f}}, Hex(0x111111));
}

} // namespace

// Builds the table of names, canvas sizes and painters; nothing is painted until a draw function
// is called. The narrow pieces form one bridge in the order in, narrow, out: water starts at y =
// 13 of the first, fills the second and ends at y = 3 of the third, with a half width of 1.7 at
// both joins. New segments need edges that match at the joins and heights that are multiples of 8
// to keep the patterns continuous.
std::vector<SpriteDef> WorldSprites() {
    return {
        SegmentSprite("road_straight", {Straight, 16, 1e9f, -1e9f}),
        SegmentSprite("road_straight_short", {Straight, 8, 1e9f, -1e9f}),
        SegmentSprite("road_narrow_in", {NarrowIn, 16, 13, 1e9f}),
        SegmentSprite("road_narrow", {Narrow, 16, -1e9f, 1e9f}),
        SegmentSprite("road_narrow_out", {NarrowOut, 16, -1e9f, 3}),
        SegmentSprite("road_chicane_left", {ChicaneLeft, 16, 1e9f, -1e9f}),
        SegmentSprite("road_chicane_right", {ChicaneRight, 16, 1e9f, -1e9f}),
        {"car_purple", 96, 192, [](Canvas& c) { Coupe(c, Hex(0x8e44ad)); }},
        {"car_orange", 96, 192, [](Canvas& c) { Coupe(c, Hex(0xe67e22)); }},
        {"car_grey", 96, 192, [](Canvas& c) { Coupe(c, Hex(0x7f8c8d)); }},
        {"car_teal", 96, 192, [](Canvas& c) { Coupe(c, Hex(0x1abc9c)); }},
        {"truck", 70, 200, [](Canvas& c) { Truck(c, Hex(0x2e86c1), Hex(0xd5d8dc)); }},
        {"truck_red", 70, 200, [](Canvas& c) { Truck(c, Hex(0xc0392b), Hex(0xf4d03f)); }},
        {"petrol", 60, 72, FuelCan},
        {"pothole", 64, 64, Pothole},
        {"hole", 120, 90, Hole},
        {"flyer", 120, 128, Flyer},
        {"finish_line", 256, 24, [](Canvas& c) { Checkers(c, 2, Hex(0xffffff), Hex(0x111111)); }},
        {"start_line", 256, 32, StartLine},
        {"minimap_strip", 16, 256, MiniStrip},
        {"minimap_start", 32, 32, [](Canvas& c) { Flag(c, false); }},
        {"minimap_finish", 32, 32, [](Canvas& c) { Flag(c, true); }},
        {"minimap_car", 24, 24, MiniCar},
    };
}

} // namespace spritegen
