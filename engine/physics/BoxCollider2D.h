/*
 * A box collider whose size is its full width and height, before the object's scale is applied.
 */
#pragma once
#include "engine/physics/Collider2D.h"

namespace engine {

class BoxCollider2D : public Collider2D {
  public:
    Vec2 size{1, 1};

    ColliderShape shape() const override;
    bool sameShape(const ColliderShape& s) const override;
    static void Describe(Fields<BoxCollider2D>& f) { f.base<Collider2D>()("size", &BoxCollider2D::size); }
};

} // namespace engine
