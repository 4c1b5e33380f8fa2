#pragma once
#include <vector>

#include "engine/physics/Collider2D.h"

namespace engine {

// Any simple outline, convex or not; concave ones are split into triangles.
class PolygonCollider2D : public Collider2D {
  public:
    std::vector<Vec2> points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};

    ColliderShape shape() const override;
    bool sameShape(const ColliderShape& s) const override;
    static void Describe(Fields<PolygonCollider2D>& f) {
        f.base<Collider2D>()("points", &PolygonCollider2D::points);
    }
};

} // namespace engine
