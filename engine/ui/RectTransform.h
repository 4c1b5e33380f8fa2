#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/render/DrawTypes.h"

namespace engine {

// Where an interface object sits on the screen: the point of its pivot, the
// scale from its canvas and ancestors, and its size in canvas units.
struct UiPlacement {
    Vec2 origin;      // the pivot, in screen pixels
    Vec2 scale{1, 1}; // screen pixels per canvas unit
    Vec2 size;        // canvas units
    Vec2 pivot{0.5f, 0.5f};
    Rect rect() const; // screen pixels, y up
};

// A rectangle laid out inside its parent's: the anchors pick a point or an
// area of the parent (0..1 of its size), sizeDelta adds to the area between
// them, anchoredPosition moves the pivot away from the anchors. Sizes and
// offsets are in canvas units (reference pixels).
class RectTransform : public Component {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};
    Vec2 anchoredPosition;

    static void Describe(Fields<RectTransform>& f);

    Rect screenRect() const;
    Vec2 rectSize() const; // canvas units
    UiPlacement placeIn(const UiPlacement& parent) const;
    // A root canvas covers the screen; an object without a RectTransform
    // takes its parent's placement.
    static UiPlacement Place(const GameObject& o);
};

// A wipe: the panel's width grows from 0 to `width` over `duration` seconds
// of game time, a whole number of frames (its height follows its anchors).
Routine Wipe(RectTransform& panel, float width, float duration);

} // namespace engine
