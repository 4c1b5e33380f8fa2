#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace engine {

// A rectangle in screen pixels, origin at the bottom left, y up.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 center() const { return {x + width / 2, y + height / 2}; }
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    friend bool operator==(Rect, Rect) = default;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// Data names them ("MiddleCenter") or numbers them 0..8.
template <> struct FieldCodec<TextAnchor> {
    static void read(const Json& j, TextAnchor& v, LoadContext& ctx);
};
const char* TextAnchorName(TextAnchor a);

struct TextStyle {
    float pixelSize = 14;
    Color color = Color::white();
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bold = false;
    bool wrap = true;       // break lines at word gaps to fit the rectangle's width
    float outlineWidth = 0; // pixels; 0 for none
    Color outlineColor{0, 0, 0, 1};
    Vec2 shadowOffset; // pixels, y up; zero for none
    Color shadowColor{0, 0, 0, 0.5f};
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(Rgba, Rgba) = default;
};

} // namespace engine
