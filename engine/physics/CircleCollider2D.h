/*
 * A circle collider whose radius, with the inherited offset, makes the shape physics builds and
 * checks for changes.
 */
#pragma once
#include "engine/physics/Collider2D.h"

namespace engine {

class CircleCollider2D : public Collider2D {
  public:
    float radius = 0.5f;

    ColliderShape shape() const override;
    bool sameShape(const ColliderShape& s) const override;
    static void Describe(Fields<CircleCollider2D>& f) {
        f.base<Collider2D>()("radius", &CircleCollider2D::radius);
    }
};

} // namespace engine
