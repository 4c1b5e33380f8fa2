#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/render/DrawTypes.h"

namespace engine {

// A label drawn in its RectTransform's rectangle. Sizes are in canvas units.
class Text : public Component {
  public:
    std::string text;
    float fontSize = 14;
    Color color{0.196f, 0.196f, 0.196f, 1};
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bold = false;
    bool wrap = true;
    float outlineWidth = 0;
    Color outlineColor{0, 0, 0, 1};
    Vec2 shadowOffset;
    Color shadowColor{0, 0, 0, 0.5f};

    static void Describe(Fields<Text>& f);
    TextStyle style(float scale) const; // at screen pixels per canvas unit
};

} // namespace engine
