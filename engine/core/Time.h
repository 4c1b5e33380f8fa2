#pragma once
#include <cstdint>

namespace engine {

struct Time {
    float deltaTime = 0;         // scaled and capped frame time, in game seconds
    float unscaledDeltaTime = 0; // real frame time, capped
    double time = 0;             // game time since the world began
    double realtimeSinceStartup = 0;
    float timeScale = 1;
    uint64_t frameCount = 0;
    float maximumDeltaTime = 1.0f / 3.0f;
    float fixedDeltaTime = 0.02f;
};

} // namespace engine
