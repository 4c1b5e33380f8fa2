#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

// Orthographic view: shows orthographicSize world units above and below its
// position; the width follows the screen's shape.
class Camera final : public Component {
  public:
    float orthographicSize = 5;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};

    static void Describe(Fields<Camera>& f);
    // The first active camera of the world, or null.
    static Camera* main(World& w);
    static Camera* main();
    // The same where a scene always has one: its absence is named.
    static Camera& requireMain();

    float aspect() const; // screen width / height
    float pixelsPerUnit() const;
    // Screen points are pixels with the origin at the bottom left; z is kept.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
};

} // namespace engine
