/*
 * Small value types for placement and colour, with the arithmetic and interpolation used on them;
 * everything works on copies, so no operand is changed.
 */
#pragma once
#include <cmath>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    // Compares the floats exactly, so results that differ only by rounding are unequal and a NaN
    // equals nothing, itself included.
    friend bool operator==(Vec2 a, Vec2 b) = default;
    float sqrMagnitude() const { return x * x + y * y; }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vec3 a, Vec3 b) = default;
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    Vec2 xy() const { return {x, y}; }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color, Color) = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
};

// t is not clamped: Lerp(2, 6, 1.5) gives 2 + 4 * 1.5 = 8, which lies past b.
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
}
// A NaN fails both comparisons and comes back unchanged.
inline float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

} // namespace engine
