/*
 * Snapshots a polygon collider's fields as a ColliderShape and compares them with one.
 */
#include "engine/physics/PolygonCollider2D.h"

namespace engine {

ColliderShape PolygonCollider2D::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Polygon;
    s.offset = offset;
    s.points = points;
    return s;
}

bool PolygonCollider2D::sameShape(const ColliderShape& s) const {
    // Points compare in order, so the same outline started at another vertex differs.
    return s.kind == ColliderShape::Kind::Polygon && s.offset == offset && s.points == points;
}

} // namespace engine
