#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

// A sprite, or with no sprite a filled rectangle, over its RectTransform's
// rectangle. fillAmount < 1 shows the left part only (a gauge). An image that
// is a raycast target takes pointer presses, so buttons behind it don't.
class Image final : public Component {
  public:
    std::string sprite;
    Color color = Color::white();
    float fillAmount = 1;
    bool preserveAspect = false;
    bool raycastTarget = true;

    static void Describe(Fields<Image>& f);
};

} // namespace engine
