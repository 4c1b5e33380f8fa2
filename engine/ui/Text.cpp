/*
 * Names the label's data fields and converts its style to screen pixels; UiSystem passes the
 * vertical scale of the label's placement.
 */
#include "engine/ui/Text.h"

namespace engine {

void Text::Describe(Fields<Text>& f) {
    f("text", &Text::text)("fontSize", &Text::fontSize)("color", &Text::color)("alignment", &Text::alignment)(
        "bold", &Text::bold)("wrap", &Text::wrap)("outlineWidth", &Text::outlineWidth)(
        "outlineColor", &Text::outlineColor)("shadowOffset", &Text::shadowOffset)("shadowColor",
                                                                                  &Text::shadowColor);
}

// Only lengths are scaled, colours and flags pass through: fontSize 14 at scale 2 gives 28 pixels.
TextStyle Text::style(float scale) const {
    TextStyle s;
    s.pixelSize = fontSize * scale;
    s.color = color;
    s.alignment = alignment;
    s.bold = bold;
    s.wrap = wrap;
    s.outlineWidth = outlineWidth * scale;
    s.outlineColor = outlineColor;
    s.shadowOffset = shadowOffset * scale;
    s.shadowColor = shadowColor;
    return s;
}

} // namespace engine
