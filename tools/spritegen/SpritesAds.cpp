// The house ads' own art: a trophy for the best score, a chequered ribbon
// under the title and a skyline of stands behind the road.
#include <cmath>

#include "Paint.h"

namespace spritegen {

namespace {

const Rgba kGold = Hex(0xffd23f), kGoldDark = Hex(0xc8931a), kInk = Hex(0x1d2b45), kWhite = Hex(0xffffff);

void Trophy(Canvas& c) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    // Handles: rings either side of the cup.
    for (float side : {-1.0f, 1.0f}) {
        const float cx = w / 2 + side * w * 0.3f, cy = h * 0.3f, ro = w * 0.13f, ri = w * 0.085f;
        c.fill(
            [=](float x, float y) {
                float dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
                return d <= ro && d >= ri && dx * side > -w * 0.02f;
            },
            kGoldDark);
    }
    // The cup: a bowl narrowing to the stem.
    c.fill(
        [=](float x, float y) {
            if (y < h * 0.1f || y > h * 0.55f) return false;
            float t = (y - h * 0.1f) / (h * 0.45f);
            float half = w * (0.3f - 0.22f * t * t);
            return std::abs(x - w / 2) <= half;
        },
        kGold);
    c.rect(w * 0.2f, h * 0.08f, w * 0.6f, h * 0.05f, kGoldDark);
    c.roundRect(w * 0.3f, h * 0.14f, w * 0.08f, h * 0.3f, w * 0.04f, Hex(0xfff3b0, 0.8f)); // shine
    c.rect(w * 0.45f, h * 0.55f, w * 0.1f, h * 0.18f, kGoldDark);
    c.roundRect(w * 0.3f, h * 0.72f, w * 0.4f, h * 0.08f, 4, kGold);
    c.roundRect(w * 0.24f, h * 0.8f, w * 0.52f, h * 0.14f, 6, kInk);
    c.roundRect(w * 0.3f, h * 0.84f, w * 0.4f, h * 0.05f, 3, kGold); // the plate
    // A star on the bowl.
    std::vector<std::pair<float, float>> star;
    for (int i = 0; i < 10; ++i) {
        const float a = static_cast<float>(i) * 3.14159265f / 5 - 3.14159265f / 2;
        const float r = (i % 2 == 0 ? 0.11f : 0.045f) * w;
        star.push_back({w / 2 + r * std::cos(a), h * 0.3f + r * std::sin(a)});
    }
    c.polygon(star, kWhite);
}

// A banner that tapers to chequered tails.
void Ribbon(Canvas& c) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    const float tail = w * 0.12f;
    for (float side : {-1.0f, 1.0f}) {
        const float x0 = side < 0 ? 0 : w - tail, x1 = side < 0 ? tail : w;
        // The squares of one colour, then the other.
        auto square = [=](int parity) {
            return [=](float x, float y) {
                if (y < h * 0.25f || y > h * 0.95f) return false;
                float depth = side < 0 ? x - x0 : x1 - x;
                float mid = std::abs(y - h * 0.6f) / (h * 0.35f);
                if (depth < tail * 0.35f * (1 - mid)) return false; // a notch cut into the end
                int col = static_cast<int>(std::floor((x - x0) / (tail / 4)));
                int row = static_cast<int>(std::floor(y / (h * 0.7f / 4)));
                return (col + row) % 2 == parity;
            };
        };
        c.fill(square(0), kInk, x0, 0, x1, h);
        c.fill(square(1), kWhite, x0, 0, x1, h);
    }
    c.roundRect(tail * 0.8f, 0, w - 1.6f * tail, h * 0.8f, h * 0.12f, kGoldDark);
    c.roundRect(tail * 0.8f, 0, w - 1.6f * tail, h * 0.72f, h * 0.12f, kGold);
    c.rect(tail * 0.8f + h * 0.1f, h * 0.08f, w - 1.6f * tail - h * 0.2f, h * 0.05f, Hex(0xffffff, 0.5f));
}

// Grandstands with a crowd of coloured dots, seen from the track.
void Stands(Canvas& c) {
    const int w = c.width(), h = c.height();
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    c.rect(0, fh * 0.3f, fw, fh * 0.7f, Hex(0x24304d));
    c.polygon({{0, fh * 0.3f}, {fw * 0.5f, fh * 0.05f}, {fw, fh * 0.3f}}, Hex(0xd8322b)); // the roof
    c.rect(0, fh * 0.28f, fw, fh * 0.04f, kWhite);
    const Rgba crowd[] = {Hex(0xffd23f), Hex(0x2d6fd8), Hex(0xffffff), Hex(0x2fa84f), Hex(0xff8a7a)};
    for (int row = 0; row < 6; ++row)
        for (int i = 0; i < 16; ++i) {
            const float x = (static_cast<float>(i) + 0.5f + static_cast<float>(row % 2) * 0.5f) * fw / 16;
            const float y = fh * (0.4f + 0.095f * static_cast<float>(row));
            const float n = Noise(i, row, 11);
            c.ellipse(x, y, fw * 0.018f, fh * 0.03f, crowd[static_cast<int>(n * 5) % 5]);
        }
    for (int x = 0; x < w; ++x)
        for (int y = static_cast<int>(fh * 0.94f); y < h; ++y)
            c.blend(x, y, (x / (w / 16)) % 2 == 0 ? kWhite : Hex(0xd8322b), 1); // kerb
}

} // namespace

std::vector<SpriteDef> AdSprites() {
    return {
        {"ad_trophy", 192, 192, Trophy},
        {"ad_ribbon", 512, 128, Ribbon},
        {"ad_stands", 512, 256, Stands},
    };
}

} // namespace spritegen
