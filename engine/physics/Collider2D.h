#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace engine {

// The outline a collider stands for, in its object's local space.
struct ColliderShape {
    enum class Kind { Box, Circle, Polygon };
    Kind kind = Kind::Box;
    Vec2 offset;
    Vec2 size;
    float radius = 0;
    std::vector<Vec2> points;
    friend bool operator==(const ColliderShape&, const ColliderShape&) = default;
};

// Base of the 2D colliders. Switching `enabled`, `isTrigger` or the shape at
// any time is safe: the physics module picks changes up before its next step.
class Collider2D : public Component {
  public:
    bool isTrigger = false;
    Vec2 offset;

    void setTrigger(bool trigger) { isTrigger = trigger; }

    virtual ColliderShape shape() const = 0;
    // Cheaper than comparing shape() for types that own heap data.
    virtual bool sameShape(const ColliderShape& s) const;

    static void Describe(Fields<Collider2D>& f) {
        f("isTrigger", &Collider2D::isTrigger)("offset", &Collider2D::offset);
        f("enabled", static_cast<bool Collider2D::*>(&Collider2D::enabled));
    }
};

} // namespace engine
