#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "game/world/RoadPreview.h"

class PlayerManager;

// An object fixed to the road: scrolls down at the car's speed.
class Movement : public engine::Component {
  public:
    static void Describe(engine::Fields<Movement>&) {}
    void Update() override;
    void Reference(engine::Handle<PlayerManager> pm) { playerManager = pm; }

    RoadPreview preview;

  private:
    engine::Handle<PlayerManager> playerManager;
};
