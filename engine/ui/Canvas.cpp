/*
 * Turns the screen size into the placement that a root canvas hands to its children, and finds
 * which canvas is the root.
 */
#include "engine/ui/Canvas.h"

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

float Canvas::scaleFactor() const {
    const Screen& s = gameObject().world().screen();
    const CanvasScaler* cs = gameObject().GetComponent<CanvasScaler>();
    return cs ? cs->scaleFactor(s.width, s.height) : 1.0f;
}

UiPlacement Canvas::placement() const {
    const Screen& s = gameObject().world().screen();
    float k = scaleFactor();
    UiPlacement p;
    p.origin = {static_cast<float>(s.width) / 2, static_cast<float>(s.height) / 2};
    p.scale = {k, k};
    // Units times k give the screen again: 540 pixels at k 0.5 are 1080 units.
    p.size = {static_cast<float>(s.width) / k, static_cast<float>(s.height) / k};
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
