#include "Paint.h"

namespace spritegen {

std::vector<SpriteDef> PlayerSprites() { return {}; }

} // namespace spritegen
