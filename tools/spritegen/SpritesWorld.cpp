#include "Paint.h"

namespace spritegen {

std::vector<SpriteDef> WorldSprites() { return {}; }

} // namespace spritegen
