/*
 * A single 64-bit state feeds every draw, so the number and order of calls decide all later
 * values.
 */
#include "engine/core/Random.h"

namespace engine {
namespace {
uint64_t g_state = 0x4b657374'72756e21ull; // fixed default: runs are reproducible unless seeded

uint64_t SplitMix(uint64_t& s) {
    uint64_t z = (s += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
} // namespace

void Random::Seed(uint64_t seed) {
    // The odd multiplier maps distinct seeds to distinct states modulo 2^64; seed 0 gives state 1.
    g_state = seed * 0x2545f4914f6cdd1dull + 1;
}
uint64_t Random::Next() {
    return SplitMix(g_state);
}
uint64_t Random::State() {
    return g_state;
}

float Random::Value() {
    // 24 random bits onto [0, 1], both ends reachable.
    return static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float lo, float hi) {
    float v = lo + (hi - lo) * Value();
    return v;
}

int Random::Range(int lo, int hi) {
    // An empty range returns without drawing, so the shared sequence does not advance.
    if (hi <= lo) return lo;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
    return lo + static_cast<int>(Next() % span);
}

} // namespace engine
