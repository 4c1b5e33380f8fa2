#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/ui/CanvasScaler.h"

namespace engine {

void Canvas::Describe(Fields<Canvas>& f) {
    f("sortingOrder", &Canvas::sortingOrder);
}

bool Canvas::isRoot() const {
    for (Transform* p = transform().parent(); p; p = p->parent())
        if (p->gameObject().GetComponent<Canvas>()) return false;
    return true;
}

// Within the device's edges the interface is the whole screen's, shrunk
// alike in both directions until it fits: the canvas is then at least as
// large in its own units as on the whole screen, so nothing anchored falls off.
float Canvas::scaleFactor() const {
    const Screen& s = gameObject().world().screen();
    const CanvasScaler* cs = gameObject().GetComponent<CanvasScaler>();
    if (!cs) return 1.0f;
    const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
    const float fit = std::min((w - s.safe.left - s.safe.right) / w, (h - s.safe.top - s.safe.bottom) / h);
    return cs->scaleFactor(s.width, s.height) * std::clamp(fit, 0.01f, 1.0f);
}

UiPlacement Canvas::placement() const {
    const Screen& s = gameObject().world().screen();
    float k = scaleFactor();
    const float w = static_cast<float>(s.width) - s.safe.left - s.safe.right;
    const float h = static_cast<float>(s.height) - s.safe.top - s.safe.bottom;
    UiPlacement p;
    p.origin = {s.safe.left + w / 2, s.safe.bottom + h / 2}; // y up
    p.scale = {k, k};
    p.size = {w / k, h / k};
    return p;
}

Canvas* Canvas::RootOf(const GameObject& o) {
    Canvas* found = nullptr;
    // No stop at the first hit: the last canvas met going up is the outermost, the one for which
    // isRoot holds.
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject().GetComponent<Canvas>()) found = c;
    return found;
}

} // namespace engine
