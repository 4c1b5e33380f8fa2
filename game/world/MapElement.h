#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

// On every road segment template: its length along y. A segment placed at y
// covers y .. y + height.
class MapElement final : public engine::Component {
  public:
    float height = 0;
    static void Describe(engine::Fields<MapElement>& f) { f.required("height", &MapElement::height); }
};
