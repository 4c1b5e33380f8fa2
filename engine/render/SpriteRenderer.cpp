/*
 * Binds the sprite's public fields to the names that scene and template files use for them.
 */
#include "engine/render/SpriteRenderer.h"

namespace engine {

void SpriteRenderer::Describe(Fields<SpriteRenderer>& f) {
    f("sprite", &SpriteRenderer::sprite)("size", &SpriteRenderer::size)("color", &SpriteRenderer::color)(
        "sortingOrder",
        &SpriteRenderer::sortingOrder)("flipX", &SpriteRenderer::flipX)("flipY", &SpriteRenderer::flipY);
}

} // namespace engine
