#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

// Draws a sprite centred on its object, `size` world units across (times the
// object's scale), turned by its z angle. Higher sortingOrder draws on top.
class SpriteRenderer final : public Component {
  public:
    std::string sprite = "square"; // data/sprites/NAME.png, or "square" / "circle"
    Vec2 size{1, 1};
    Color color = Color::white();
    int sortingOrder = 0;
    bool flipX = false;
    bool flipY = false;

    static void Describe(Fields<SpriteRenderer>& f);
};

} // namespace engine
