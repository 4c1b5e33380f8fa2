#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

// Scales a canvas with the screen: the interface is laid out for
// referenceResolution, and the scale follows the width (match 0), the height
// (match 1) or a blend of the two taken in log space.
class CanvasScaler final : public Component {
  public:
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0;

    static void Describe(Fields<CanvasScaler>& f);
    float scaleFactor(int screenWidth, int screenHeight) const;
    static float ScaleFactor(Vec2 reference, float match, float screenWidth, float screenHeight);
};

} // namespace engine
