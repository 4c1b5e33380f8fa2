#pragma once
#include "game/core/Constant.h"

// The band of heights road objects live in. Its top rises with the view's top
// edge: on a screen taller than the reference the road objects appear higher
// up, and a fixed top would remove them as they appear (every hole at once).
// At the reference view the lift is 0 and the band is exactly the constants'.
struct PlayingBand {
    // How far the race's view top stands above the scene camera's own; set
    // when the race adapts its camera to the screen.
    static inline float lift = 0;
    // Off only to compare runs against the fixed band.
    static inline bool followsView = true;

    static float MaxY() { return Constant::ENEMY_MAX_Y_TO_REMOVE + (followsView ? lift : 0.0f); }
    static bool Outside(float y) { return y < Constant::ENEMY_MIN_Y_TO_REMOVE || y > MaxY(); }

    PlayingBand() = delete;
};
