/*
 * Computes the pixels per canvas unit that Canvas::placement multiplies and divides by.
 */
#include "engine/ui/CanvasScaler.h"

#include <cmath>

namespace engine {

void CanvasScaler::Describe(Fields<CanvasScaler>& f) {
    f("referenceResolution", &CanvasScaler::referenceResolution)("matchWidthOrHeight",
                                                                 &CanvasScaler::matchWidthOrHeight);
}

float CanvasScaler::ScaleFactor(Vec2 reference, float match, float screenWidth, float screenHeight) {
    // Keeps the logarithms finite and the scale above zero.
    if (reference.x <= 0 || reference.y <= 0 || screenWidth <= 0 || screenHeight <= 0) return 1;
    float logW = std::log2(screenWidth / reference.x);
    float logH = std::log2(screenHeight / reference.y);
    // Logs make opposite ratios cancel: width halved, height doubled, match 0.5 gives (-1 + 1) / 2
    // = 0, so scale 1.
    return std::exp2(Lerp(logW, logH, Clamp01(match)));
}

float CanvasScaler::scaleFactor(int screenWidth, int screenHeight) const {
    return ScaleFactor(referenceResolution, matchWidthOrHeight, static_cast<float>(screenWidth),
                       static_cast<float>(screenHeight));
}

} // namespace engine
