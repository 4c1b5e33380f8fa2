/*
 * Lays out interface rectangles. Place climbs to the root canvas, then applies placeIn at each
 * level on the way back down, and rect turns the result into pixels. Nothing is cached, so each
 * query walks the ancestors again.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"

namespace engine {

Rect UiPlacement::rect() const {
    float w = size.x * scale.x, h = size.y * scale.y;
    Rect r{origin.x - w * pivot.x, origin.y - h * pivot.y, w, h};
    // A negative scale mirrors the rectangle; moving the corner keeps the sizes positive: x 10,
    // width -4 becomes x 6, width 4.
    if (r.width < 0) r = {r.x + r.width, r.y, -r.width, r.height};
    if (r.height < 0) r = {r.x, r.y + r.height, r.width, -r.height};
    return r;
}

void RectTransform::Describe(Fields<RectTransform>& f) {
    f("anchorMin", &RectTransform::anchorMin)("anchorMax", &RectTransform::anchorMax)("pivot",
                                                                                      &RectTransform::pivot)(
        "sizeDelta", &RectTransform::sizeDelta)("anchoredPosition", &RectTransform::anchoredPosition);
}

UiPlacement RectTransform::placeIn(const UiPlacement& parent) const {
    // The parent's rectangle in its own units, around its pivot.
    Vec2 pmin{-parent.size.x * parent.pivot.x, -parent.size.y * parent.pivot.y};
    Vec2 amin{pmin.x + parent.size.x * anchorMin.x, pmin.y + parent.size.y * anchorMin.y};
    Vec2 amax{pmin.x + parent.size.x * anchorMax.x, pmin.y + parent.size.y * anchorMax.y};
    Vec2 span = amax - amin;
    // For a parent 1000 wide with centred pivot, anchors 0.25 and 0.75 give amin -250 and span
    // 500; pivot 0.5 then lands on 0, plus the offset.
    Vec2 local{amin.x + span.x * pivot.x + anchoredPosition.x,
               amin.y + span.y * pivot.y + anchoredPosition.y};
    Vec3 ls = transform().localScale();
    UiPlacement p;
    p.origin = {parent.origin.x + local.x * parent.scale.x, parent.origin.y + local.y * parent.scale.y};
    p.scale = {parent.scale.x * ls.x, parent.scale.y * ls.y};
    // With equal anchors the span is zero and sizeDelta is the whole size.
    p.size = span + sizeDelta;
    p.pivot = pivot;
    return p;
}

UiPlacement RectTransform::Place(const GameObject& o) {
    // A nested canvas falls through and is placed like other objects.
    if (Canvas* c = o.GetComponent<Canvas>(); c && c->isRoot()) return c->placement();
    UiPlacement parent;
    if (Transform* p = o.transform().parent()) {
        parent = Place(p->gameObject());
    } else {
        const Screen& s = o.world().screen();
        parent.size = {static_cast<float>(s.width), static_cast<float>(s.height)};
        parent.origin = parent.size * 0.5f;
    }
    const RectTransform* rt = o.GetComponent<RectTransform>();
    return rt ? rt->placeIn(parent) : parent;
}

Rect RectTransform::screenRect() const {
    return Place(gameObject()).rect();
}

Vec2 RectTransform::rectSize() const {
    return Place(gameObject()).size;
}

// The panel is held by reference and must outlive the steps of the wipe.
Routine Wipe(RectTransform& panel, float width, float duration) {
    co_await Over(duration, [&](float k) { panel.sizeDelta = {width * k, 0}; });
}

} // namespace engine
