/*
 * Default comparison: builds the current shape and compares it whole.
 */
#include "engine/physics/Collider2D.h"

namespace engine {

bool Collider2D::sameShape(const ColliderShape& s) const {
    return shape() == s;
}

} // namespace engine
