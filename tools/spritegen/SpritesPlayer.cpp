// The player's car, its wreck and the explosion frames.
#include <cmath>
#include <string>
#include <tuple>

#include "Paint.h"

namespace spritegen {

namespace {

// Draws the player's car, its burnt shell and eight explosion frames, and lists them by name and
// size. Both car pictures are built in layers from tyres up to lights or embers, with positions as
// fractions of the canvas. The explosion is one function of time, called with a different t for
// each frame. Its variation comes from noise with fixed seeds, so the ragged edges and the sparks
// belong together from frame to frame.
constexpr float kPi = 3.14159265f;

// A low white sports car with twin cyan stripes and a rear wing, seen from
// above, nose up: unlike the boxy traffic cars at a glance.
void PlayerCar(Canvas& c) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    const Rgba tyre = Hex(0x141416), white = Hex(0xf4f7fa), edge = Hex(0xa9b6c2), cyan = Hex(0x14c8e6),
               glass = Hex(0x0f2a3a);
    c.roundRect(w * 0.03f, h * 0.15f, w * 0.15f, h * 0.15f, 4, tyre);
    c.roundRect(w * 0.82f, h * 0.15f, w * 0.15f, h * 0.15f, 4, tyre);
    // The rear tyres are wider than the front ones and touch the canvas edges, so the body cannot
    // grow wider without hiding them.
    c.roundRect(w * 0.0f, h * 0.66f, w * 0.18f, h * 0.19f, 4, tyre);
    c.roundRect(w * 0.82f, h * 0.66f, w * 0.18f, h * 0.19f, 4, tyre);
    // Draws the outline moved inwards by `inset` pixels. The side points move only in x, while the
    // nose and tail points move in y as well.
    auto body = [&](float inset, Rgba col) {
        c.polygon({{w * 0.32f + inset, h * 0.02f + inset},
                   {w * 0.68f - inset, h * 0.02f + inset},
                   {w * 0.86f - inset, h * 0.14f},
                   {w * 0.9f - inset, h * 0.5f},
                   {w * 0.92f - inset, h * 0.9f},
                   {w * 0.84f - inset, h * 0.97f - inset},
                   {w * 0.16f + inset, h * 0.97f - inset},
                   {w * 0.08f + inset, h * 0.9f},
                   {w * 0.1f + inset, h * 0.5f},
                   {w * 0.14f + inset, h * 0.14f}},
                  col);
    };
    body(0, edge);
    // The second, smaller outline leaves a rim of about 3 pixels in the edge colour.
    body(3, white);
    // Twin stripes nose to tail, broken by the glass.
    c.rect(w * 0.36f, h * 0.02f, w * 0.09f, h * 0.95f, cyan);
    // Mirrors the first stripe about the middle. The same two x ranges come back on the roof and
    // the wing, so all three places must change together.
    c.rect(w * 0.55f, h * 0.02f, w * 0.09f, h * 0.95f, cyan);
    c.polygon(
        {{w * 0.22f, h * 0.34f}, {w * 0.78f, h * 0.34f}, {w * 0.72f, h * 0.47f}, {w * 0.28f, h * 0.47f}},
        glass);
    c.roundRect(w * 0.27f, h * 0.47f, w * 0.46f, h * 0.2f, 8, Hex(0xe6ecf1));
    // The roof has just covered the stripes, so they are painted again, slightly darker.
    c.rect(w * 0.36f, h * 0.47f, w * 0.09f, h * 0.2f, Shade(cyan, 0.85f));
    c.rect(w * 0.55f, h * 0.47f, w * 0.09f, h * 0.2f, Shade(cyan, 0.85f));
    c.polygon(
        {{w * 0.28f, h * 0.67f}, {w * 0.72f, h * 0.67f}, {w * 0.76f, h * 0.75f}, {w * 0.24f, h * 0.75f}},
        glass);
    // Rear wing.
    c.roundRect(w * 0.06f, h * 0.86f, w * 0.88f, h * 0.07f, 4, Hex(0x1d2a33));
    // Repainted for the same reason, darker still to set the wing apart from the body.
    c.rect(w * 0.36f, h * 0.86f, w * 0.09f, h * 0.07f, Shade(cyan, 0.7f));
    c.rect(w * 0.55f, h * 0.86f, w * 0.09f, h * 0.07f, Shade(cyan, 0.7f));
    // Headlights and tail lights.
    c.polygon({{w * 0.2f, h * 0.07f}, {w * 0.33f, h * 0.04f}, {w * 0.33f, h * 0.08f}, {w * 0.18f, h * 0.11f}},
              Hex(0xe8fbff));
    // Mirror image of the left headlight, each x being 1 minus its partner.
    c.polygon({{w * 0.8f, h * 0.07f}, {w * 0.67f, h * 0.04f}, {w * 0.67f, h * 0.08f}, {w * 0.82f, h * 0.11f}},
              Hex(0xe8fbff));
    c.roundRect(w * 0.12f, h * 0.94f, w * 0.16f, h * 0.025f, 2, Hex(0xff2a2a));
    c.roundRect(w * 0.72f, h * 0.94f, w * 0.16f, h * 0.025f, 2, Hex(0xff2a2a));
}

// The same car burnt out: charred shell, blown glass, a few embers.
void Wreck(Canvas& c) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    const Rgba tyre = Hex(0x0c0c0c);
    // Unlike on the intact car, the tyres differ in size and position from side to side, and the
    // shell is lopsided too, which makes the car look bent.
    c.roundRect(w * 0.05f, h * 0.16f, w * 0.14f, h * 0.13f, 4, tyre);
    c.roundRect(w * 0.83f, h * 0.18f, w * 0.13f, h * 0.12f, 4, tyre);
    c.roundRect(w * 0.01f, h * 0.68f, w * 0.17f, h * 0.17f, 4, tyre);
    c.roundRect(w * 0.8f, h * 0.66f, w * 0.17f, h * 0.18f, 4, tyre);
    c.polygon({{w * 0.3f, h * 0.05f},
               {w * 0.62f, h * 0.02f},
               {w * 0.84f, h * 0.16f},
               {w * 0.88f, h * 0.55f},
               {w * 0.93f, h * 0.88f},
               {w * 0.8f, h * 0.97f},
               {w * 0.2f, h * 0.95f},
               {w * 0.07f, h * 0.86f},
               {w * 0.12f, h * 0.45f},
               {w * 0.17f, h * 0.12f}},
              Hex(0x2b2622));
    // Mottles what has been painted so far, meaning tyres and shell. It must run before the dark
    // cabin is drawn, which would otherwise be speckled as well.
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            // Skips pixels that are empty or mostly transparent, so the soot stays on the car.
            if (c.at(x, y).a < 0.5f) continue;
            // Integer division gives each 3 by 3 block one noise value, making patches instead of
            // single dots. High values turn ashen, low ones nearly black, and the rest keep the
            // shell colour.
            float n = Noise(x / 3, y / 3, 41);
            if (n > 0.78f)
                c.blend(x, y, Hex(0x5a4c42), 0.7f);
            else if (n < 0.12f)
                c.blend(x, y, Hex(0x0a0908), 0.8f);
        }
    c.polygon({{w * 0.24f, h * 0.35f}, {w * 0.74f, h * 0.33f}, {w * 0.7f, h * 0.73f}, {w * 0.28f, h * 0.75f}},
              Hex(0x100e0d));
    // Traces of the stripes, scorched.
    c.rect(w * 0.37f, h * 0.06f, w * 0.07f, h * 0.25f, Hex(0x3d5a60, 0.8f));
    c.rect(w * 0.56f, h * 0.78f, w * 0.07f, h * 0.15f, Hex(0x3d5a60, 0.8f));
    // Position as a fraction of the canvas, then a radius in pixels. The first ember lies at about
    // (40, 86) with a core of 5 and a glow of 9, and the glow goes first so that the core stays
    // bright.
    for (auto [ex, ey, r] : {std::tuple{0.42f, 0.45f, 5.0f},
                             {0.6f, 0.58f, 4.0f},
                             {0.35f, 0.66f, 3.5f},
                             {0.7f, 0.22f, 3.0f},
                             {0.5f, 0.86f, 3.0f}}) {
        c.ellipse(w * ex, h * ey, r * 1.8f, r * 1.8f, Hex(0xff5a10, 0.35f));
        c.ellipse(w * ex, h * ey, r, r, Hex(0xffb23a));
    }
}

// One frame of the burst, t from 0 (flash) to 1 (thin smoke).
void Explosion(Canvas& c, float t) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    const float cx = w / 2, cy = h / 2, full = w * 0.46f;
    // A ragged disc: the radius wobbles with the angle, differently per layer.
    auto blob = [&](float radius, uint32_t seed, float rough, Rgba col) {
        // Layers that have shrunk away are skipped, so a radius of zero is a normal input here.
        if (radius <= 0.5f) return;
        // The box passed with the colour reaches 1.5 radii from the centre. The roughest layer
        // uses 0.22, so with noise between 0 and 1 its edge stays within 1.22 radii.
        c.fill(
            [=](float px, float py) {
                float dx = px - cx, dy = py - cy;
                float a = std::atan2(dy, dx);
                // Splits the circle into 24 sectors. An angle of exactly pi can give 24, which the
                // remainder below turns into 0; the same remainder joins the last sector to the
                // first without a jump.
                int k = static_cast<int>((a + kPi) / (2 * kPi) * 24);
                // Runs from 0.5 down to -0.5 across a sector, so 0.5 - f is the share of the way
                // through it. At position 3.25, k is 3, f is 0.25 and the blend is a quarter of
                // the way from n0 to n1.
                float f = (static_cast<float>(k) + 0.5f) - (a + kPi) / (2 * kPi) * 24;
                float n0 = Noise(k % 24, 0, seed), n1 = Noise((k + 1) % 24, 0, seed);
                float wob = n0 + (n1 - n0) * (0.5f - f);
                // Noise of 0, 0.5 and 1 gives 1 - rough, 1 and 1 + rough times the radius.
                float r = radius * (1 - rough + rough * 2 * wob);
                return dx * dx + dy * dy <= r * r;
            },
            col, cx - radius * 1.5f, cy - radius * 1.5f, cx + radius * 1.5f, cy + radius * 1.5f);
    };
    // Starts at a quarter of full size and reaches full size at t of about 0.34, between the third
    // and fourth frames.
    const float grow = std::min(1.0f, t * 2.2f + 0.25f);
    // Stays at 1 until t = 0.45 and then falls in a straight line; the fifth frame, t = 4/7, has
    // about 0.78.
    const float fade = t < 0.45f ? 1.0f : std::max(0.0f, 1 - (t - 0.45f) / 0.55f);
    // From here the layers go from the back to the front. The hotter the colour, the smaller the
    // layer and the sooner it shrinks.
    blob(full * (0.55f + 0.45f * grow), 3, 0.18f, Hex(0x3a3430, 0.85f * fade));             // smoke
    blob(full * 0.92f * grow * (1 - 0.5f * t), 5, 0.22f, Hex(0xc8321a, 0.95f * fade));      // red
    blob(full * 0.74f * grow * (1 - 0.8f * t), 7, 0.2f, Hex(0xff7a1a, fade));               // orange
    blob(full * 0.5f * grow * std::max(0.0f, 1 - 1.3f * t), 9, 0.16f, Hex(0xffd34a, fade)); // yellow
    // Ignores `grow` and `fade`: it is largest at t = 0, about 16.5 pixels on a 128 pixel canvas,
    // and is gone by t = 0.46.
    blob(full * 0.28f * std::max(0.0f, 1 - 2.2f * t), 11, 0.1f, Hex(0xfffbe6));             // flash
    // Sparks flying out.
    for (int i = 0; i < 10; ++i) {
        // Angle and reach depend on i and not on t, so a spark keeps its direction while it flies
        // outwards.
        float a = Noise(i, 1, 13) * 2 * kPi;
        float d = full * (0.35f + 0.9f * t) * (0.7f + 0.3f * Noise(i, 2, 13));
        float r = 3.5f * (1 - t);
        // Sparks shrink with time and are dropped once too small to see: the sixth frame still has
        // them at radius 1, the seventh would be at 0.5.
        if (r > 0.6f) c.ellipse(cx + std::cos(a) * d, cy + std::sin(a) * d, r, r, Hex(0xffe08a, 1 - t));
    }
}

} // namespace

// Gives the wreck the same canvas size as the intact car, so the two can be shown at the same
// scale.
std::vector<SpriteDef> PlayerSprites() {
    std::vector<SpriteDef> list = {
        {"car_player", 96, 192, PlayerCar},
        {"car_player_wreck", 96, 192, Wreck},
    };
    static const char* names[] = {"explosion_0", "explosion_1", "explosion_2", "explosion_3",
                                  "explosion_4", "explosion_5", "explosion_6", "explosion_7"};
    // Dividing by 7 spreads eight frames evenly from t = 0 to t = 1. The names, the loop limit and
    // this divisor must change together. The lambda copies i, as it may run long after the loop
    // has ended.
    for (int i = 0; i < 8; ++i)
        list.push_back({names[i], 128, 128, [i](Canvas& c) { Explosion(c, static_cast<float>(i) / 7); }});
    return list;
}

} // namespace spritegen
