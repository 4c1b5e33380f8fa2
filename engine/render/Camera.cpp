/*
 * Finds the world's active camera and converts points between world units and screen pixels. Both
 * conversions take their scale from pixelsPerUnit and put the camera's position at the screen's
 * centre, so in x and y each undoes the other. The screen size is read on every call, so nothing
 * has to be refreshed after a resize.
 */
#include "engine/render/Camera.h"

#include "engine/core/World.h"

namespace engine {

void Camera::Describe(Fields<Camera>& f) {
    f("orthographicSize", &Camera::orthographicSize)("backgroundColor", &Camera::backgroundColor);
}

// Asked for several times a frame: a scan that builds no list.
Camera* Camera::main(World& w) {
    // With several active cameras, the order of objects and then of components decides.
    for (auto& o : w.objects()) {
        if (o->destroying()) continue;
        for (auto& c : o->components())
            if (Camera* cam = ComponentAs<Camera>(c.get()); cam && cam->isActiveAndEnabled()) return cam;
    }
    return nullptr;
}

Camera* Camera::main() {
    return main(World::current());
}

Camera& Camera::requireMain() {
    if (Camera* cam = main()) return *cam;
    ThrowMissing("the scene", typeid(Camera));
}

float Camera::aspect() const {
    const Screen& s = gameObject().world().screen();
    return s.height > 0 ? static_cast<float>(s.width) / static_cast<float>(s.height) : 1.0f;
}

float Camera::pixelsPerUnit() const {
    float h = static_cast<float>(gameObject().world().screen().height);
    // Twice orthographicSize spans the height: 720 pixels at size 5 give 72 per unit.
    return orthographicSize > 0 ? h / (2 * orthographicSize) : 1.0f;
}

Vec3 Camera::WorldToScreenPoint(Vec3 p) const {
    const Screen& s = gameObject().world().screen();
    Vec3 c = transform().position();
    float k = pixelsPerUnit();
    // On a 1280x720 screen at size 5 with the camera at (1, 0), the point (2, 1) lands on (712,
    // 432).
    return {(p.x - c.x) * k + static_cast<float>(s.width) / 2,
            (p.y - c.y) * k + static_cast<float>(s.height) / 2, p.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 p) const {
    const Screen& s = gameObject().world().screen();
    Vec3 c = transform().position();
    float k = pixelsPerUnit();
    return {(p.x - static_cast<float>(s.width) / 2) / k + c.x,
            (p.y - static_cast<float>(s.height) / 2) / k + c.y, p.z};
}

} // namespace engine
