#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// The root of an interface tree, drawn over the world. Higher sortingOrder
// draws later (on top). A canvas inside another canvas's tree is part of it.
class Canvas final : public Component {
  public:
    int sortingOrder = 0;

    static void Describe(Fields<Canvas>& f);
    bool isRoot() const;
    float scaleFactor() const;     // from its CanvasScaler, else 1
    UiPlacement placement() const; // the screen inside its safe edges
    // The root canvas an object is drawn with, or null.
    static Canvas* RootOf(const GameObject& o);
};

} // namespace engine
