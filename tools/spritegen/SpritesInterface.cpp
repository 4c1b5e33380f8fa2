#include "Paint.h"

namespace spritegen {

std::vector<SpriteDef> InterfaceSprites() { return {}; }

} // namespace spritegen
