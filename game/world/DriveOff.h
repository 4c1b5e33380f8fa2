#pragma once
#include "engine/core/Component.h"

class PlayerManager;

// Traffic that overtakes the player's car far enough to pass the reference
// view's top is gone for the race there. On a taller view that point is still
// on screen, and such a car would come back down onto the road once the
// player's car is up to speed, blocking the spawner's queue above it. Instead
// it drives on out of sight, out of the spawner's reckoning and touching
// nothing.
class DriveOff : public engine::Component {
  public:
    // Whether an object moving from `before` to `after` has just passed that
    // top upwards while still inside the lifted band.
    static bool Passed(float before, float after);
    // Stops `behaviour` and sends its object off.
    static void Begin(engine::Component& behaviour, engine::Handle<PlayerManager> pm);

    void Update() override;

  private:
    engine::Handle<PlayerManager> playerManager;
};
