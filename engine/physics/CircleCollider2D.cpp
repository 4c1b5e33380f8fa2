/*
 * Gives physics a circle shape from offset and radius, and compares those fields directly with an
 * earlier shape.
 */
#include "engine/physics/CircleCollider2D.h"

namespace engine {

ColliderShape CircleCollider2D::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Circle;
    s.offset = offset;
    s.radius = radius;
    return s;
}

bool CircleCollider2D::sameShape(const ColliderShape& s) const {
    return s.kind == ColliderShape::Kind::Circle && s.offset == offset && s.radius == radius;
}

} // namespace engine
