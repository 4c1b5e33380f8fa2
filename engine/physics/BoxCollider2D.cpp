/*
 * Hands the box's offset and size to physics as a shape, and compares them without building one.
 */
#include "engine/physics/BoxCollider2D.h"

namespace engine {

ColliderShape BoxCollider2D::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.offset = offset;
    s.size = size;
    return s;
}

bool BoxCollider2D::sameShape(const ColliderShape& s) const {
    return s.kind == ColliderShape::Kind::Box && s.offset == offset && s.size == size;
}

} // namespace engine
