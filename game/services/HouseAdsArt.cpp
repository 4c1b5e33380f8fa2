#include "game/services/HouseAdsArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/render/Renderer.h"

namespace ads {

namespace {

using engine::Color;
using engine::Rect;
using engine::TextAnchor;
using engine::TextStyle;

const Color kInk{0.11f, 0.17f, 0.27f, 1}, kGold{1, 0.82f, 0.25f, 1}, kGrass{0.23f, 0.49f, 0.27f, 1},
    kSky{0.16f, 0.24f, 0.42f, 1}, kPlate{0.11f, 0.17f, 0.27f, 0.85f};

TextStyle Style(float px, Color c, bool bold = true) {
    TextStyle s;
    s.pixelSize = std::round(px);
    s.color = c;
    s.alignment = TextAnchor::MiddleCenter;
    s.bold = bold;
    s.shadowOffset = {0, -std::max(1.0f, std::round(px * 0.06f))};
    return s;
}

// A car or can going down the road slower than the player's car, from the
// stands to below the screen, again and again.
struct Traffic {
    const char* sprite;
    float lane;  // -1 the left lane, 1 the right
    float speed; // road heights a second
    float phase;
    float length; // of the road's width
    float aspect; // height over width
};

void DrawScene(engine::Renderer& r, float w, float h, float t) {
    r.fillRect({0, 0, w, h}, kGrass);
    // The road scrolls under the player's car.
    const float roadW = w * 0.58f, roadX = (w - roadW) / 2, top = h * 0.74f;
    const float tile = roadW, scroll = std::fmod(t * h * 0.9f, tile);
    // The tiles overlap a little: their edges would otherwise leave a seam.
    for (float y = -scroll; y < top; y += tile)
        r.drawSprite("road", {roadX, y, roadW, tile + 2}, Color::white());

    // One speed a lane, so that nothing in it overtakes.
    const Traffic traffic[] = {
        {"car_blue", -1, 0.22f, 0.1f, 0.2f, 2.0f},
        {"petrol", -1, 0.22f, 0.62f, 0.12f, 1.0f},
        {"truck", 1, 0.17f, 0.0f, 0.24f, 2.85f},
        {"car_yellow", 1, 0.17f, 0.5f, 0.2f, 2.0f},
    };
    for (const Traffic& c : traffic) {
        const float cw = roadW * c.length, ch = cw * c.aspect;
        const float span = top + ch;
        const float y = top - std::fmod((t * c.speed + c.phase) * span, span);
        const float x = w / 2 + c.lane * roadW * 0.3f - cw / 2;
        r.drawSprite(c.sprite, {x, y, cw, ch}, Color::white());
    }
    // The player's car weaves along the centre line, between the lanes.
    const float pw = roadW * 0.2f, ph = pw * 2;
    const float px = w / 2 + std::sin(t * 1.7f) * roadW * 0.08f - pw / 2;
    r.drawSprite("car_player", {px, h * 0.08f, pw, ph}, Color::white());

    // The stands behind the finish, under the sky.
    r.fillRect({0, top, w, h - top}, kSky);
    const float standsH = std::min(w * 0.5f, h * 0.2f);
    r.drawSprite("ad_stands", {0, top - standsH * 0.06f, w, standsH}, Color::white());
}

} // namespace

const std::vector<std::string>& HouseAdSprites() {
    static const std::vector<std::string> names = {"road",      "car_blue",   "petrol",
                                                   "truck",     "car_yellow", "car_player",
                                                   "ad_stands", "ad_ribbon",  "ad_trophy"};
    return names;
}

std::string BestScoreDigits(int score) {
    char b[16];
    std::snprintf(b, sizeof b, "%06d", std::max(score, 0));
    return b;
}

void DrawHouseAd(engine::Renderer& r, const HouseAdFrame& f) {
    const float w = static_cast<float>(r.width()), h = static_cast<float>(r.height());
    const float t = f.seconds;
    const float u = std::min(w / 9.0f, h / 16.0f); // one ninth of a 9:16 screen's width
    DrawScene(r, w, h, t);

    // The title on its ribbon, bobbing a little.
    const float ribbonW = std::min(w * 0.94f, u * 8.6f), ribbonH = ribbonW / 4;
    const float bob = std::sin(t * 3.0f) * u * 0.06f;
    // Below the strip that holds the ad's close or skip button.
    const float buttons = 0.09f * std::min(w, h) * 1.6f;
    const Rect ribbon{(w - ribbonW) / 2, h - ribbonH - buttons + bob, ribbonW, ribbonH};
    r.drawSprite("ad_ribbon", ribbon, Color::white());
    r.drawText("KESTRUN", {ribbon.x, ribbon.y + ribbonH * 0.25f, ribbonW, ribbonH * 0.75f},
               Style(ribbonH * 0.48f, kInk));

    // The player's best, with its trophy.
    const Rect plate{w * 0.08f, h * 0.42f, w * 0.84f, std::min(u * 2.6f, h * 0.16f)};
    r.fillRect(plate, kPlate);
    r.strokeRect(plate, std::max(2.0f, u * 0.05f), kGold);
    const float cup = plate.height * 0.8f;
    r.drawSprite("ad_trophy", {plate.x + plate.height * 0.1f, plate.y + plate.height * 0.1f, cup, cup},
                 Color::white());
    const Rect words{plate.x + cup, plate.y, plate.width - cup, plate.height};
    const bool none = f.bestScore <= 0;
    r.drawText(none ? "SET YOUR BEST" : "YOUR BEST",
               {words.x, words.y + words.height * 0.55f, words.width, words.height * 0.4f},
               Style(plate.height * 0.22f, Color{0.79f, 0.84f, 1, 1}));
    r.drawText(none ? "RACE NOW" : BestScoreDigits(f.bestScore),
               {words.x, words.y + words.height * 0.08f, words.width, words.height * 0.5f},
               Style(plate.height * 0.36f, kGold));

    if (f.kind == HouseAdFrame::Kind::Interstitial) {
        // The call to race again, breathing.
        const float k = 1 + 0.05f * std::sin(t * 5.0f);
        const float bw = std::min(w * 0.72f, u * 6.2f) * k, bh = u * 1.2f * k;
        const Rect cta{(w - bw) / 2, h * 0.27f - bh / 2, bw, bh};
        r.fillRect({cta.x, cta.y - u * 0.08f, cta.width, cta.height}, Color{0.78f, 0.58f, 0.1f, 1});
        r.fillRect(cta, kGold);
        r.drawText("RACE AGAIN", cta, Style(u * 0.62f, kInk));
        const Rect tagline{w * 0.14f, h * 0.34f, w * 0.72f, u * 0.7f};
        r.fillRect(tagline, kPlate);
        r.drawText(none ? "Dodge the traffic, grab the fuel!" : "Think you can beat it?", tagline,
                   Style(u * 0.36f, Color::white(), false));
        return;
    }
    // The video: one line of the pitch after another.
    const char* lines[] = {"DODGE THE TRUCKS", "GRAB THE FUEL", "BEAT YOUR BEST"};
    const int at = static_cast<int>(t / 1.7f) % 3;
    const float slide = std::clamp(std::fmod(t, 1.7f) / 0.25f, 0.0f, 1.0f);
    const Rect caption{w * (0.06f + 0.3f * (1 - slide)), h * 0.3f, w * 0.88f, u * 1.0f};
    r.fillRect(caption, kPlate);
    r.drawText(lines[at], caption, Style(u * 0.56f, kGold));
}

} // namespace ads
