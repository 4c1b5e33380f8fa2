#pragma once
#include <cstdint>

namespace engine {

// The game's one shared generator. Seeded once per process (--seed), so a run
// with the same seed and input is the same run on every machine.
class Random {
  public:
    static void Seed(uint64_t seed);
    // Uniform between the bounds, both included; the bounds may come in either order.
    static float Range(float lo, float hi);
    // Uniform integer in [lo, hi); lo when the range is empty.
    static int Range(int lo, int hi);
    static float Value(); // [0, 1]
    static uint64_t Next();
    static uint64_t State();
};

} // namespace engine
