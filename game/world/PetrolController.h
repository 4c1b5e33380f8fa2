#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "game/world/RoadPreview.h"

class PlayerManager;

// A fuel can: rides with the traffic; anything but the car, a wall or a
// pothole running into it makes it vanish.
class PetrolController : public engine::Component {
  public:
    static void Describe(engine::Fields<PetrolController>&) {}
    void Update() override;
    void OnCollisionEnter2D(const engine::Collision& c) override;
    void OnTriggerEnter2D(const engine::Collision& c) override;
    void Reference(engine::Handle<PlayerManager> pm) { playerManager = pm; }

    RoadPreview preview;

  private:
    engine::Handle<PlayerManager> playerManager;

    void Meet(const engine::Collision& c);
};
