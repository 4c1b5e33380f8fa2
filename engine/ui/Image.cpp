/*
 * Lists the image's data fields by name; UiSystem reads them when it draws.
 */
#include "engine/ui/Image.h"

namespace engine {

void Image::Describe(Fields<Image>& f) {
    f("sprite", &Image::sprite)("color", &Image::color)("fillAmount", &Image::fillAmount)(
        "preserveAspect", &Image::preserveAspect)("raycastTarget", &Image::raycastTarget);
}

} // namespace engine
