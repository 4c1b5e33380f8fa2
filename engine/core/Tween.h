#pragma once
#include <algorithm>
#include <type_traits>

#include "engine/core/Routine.h"
#include "engine/core/World.h"

namespace engine {

// A step timed in game time: once a frame, from the frame it starts in,
// apply(k) with k the share of `duration` gone by (clamped to 1); it ends in
// the frame after the last. The scheduler's slack lets a whole number of
// frames end on its frame, not one later, whatever the float sum of their
// times. An apply that returns false ends it at once, in that frame.
template <class F> Routine Over(float duration, F apply) {
    constexpr float kSlack = static_cast<float>(Scheduler::kTimeSlack);
    float elapsed = 0;
    while (elapsed + kSlack < duration) {
        elapsed += deltaTime();
        const float k = std::clamp(elapsed / duration, 0.0f, 1.0f);
        if constexpr (std::is_same_v<std::invoke_result_t<F&, float>, bool>) {
            if (!apply(k)) co_return;
        } else {
            apply(k);
        }
        co_await NextFrame{};
    }
}

} // namespace engine
