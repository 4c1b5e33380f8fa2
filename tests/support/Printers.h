#pragma once
// The engine's small value types as a failed check prints them: "(0, 2, 0)"
// instead of their bytes.
#include <ostream>

#include "engine/core/Math.h"
#include "engine/render/DrawTypes.h"

namespace engine {

inline void PrintTo(const Vec2& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}
inline void PrintTo(const Vec3& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline void PrintTo(const Color& c, std::ostream* os) {
    *os << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "rect(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
}
inline void PrintTo(const Rgba& c, std::ostream* os) {
    *os << "rgba(" << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ", " << int{c.a} << ")";
}

} // namespace engine
