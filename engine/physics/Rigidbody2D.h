#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace engine {

// A body for the colliders on its object and its children. The world has no
// gravity. Game code may write any field at any time; the physics module
// applies changes before its next step and writes `velocity` back after it.
class Rigidbody2D : public Component {
  public:
    enum class BodyType { Dynamic = 0, Kinematic = 1, Static = 2 };

    BodyType bodyType = BodyType::Dynamic;
    Vec2 velocity;             // world units per second
    float angularVelocity = 0; // degrees per second
    float mass = 1;
    float drag = 0; // linear damping
    float angularDrag = 0.05f;
    bool freezeRotation = false;
    float gravityScale = 1; // read from data, has no effect

    bool isDynamic() const { return bodyType == BodyType::Dynamic; }

    static void Describe(Fields<Rigidbody2D>& f);
};

// Body types read from data as 0/1/2 or by name ("Dynamic", "kinematic", ...).
template <> struct FieldCodec<Rigidbody2D::BodyType> {
    static void read(const Json& j, Rigidbody2D::BodyType& v, LoadContext& ctx);
};

} // namespace engine
