#pragma once
#include <cstdint>

namespace engine {

class World;

// A hash over every object's name, world placement and shown flag, bit for
// bit: two runs that agree here are the same run.
// `ignore` (and its children) stays out: a stand-in player is not game state.
uint64_t WorldStateHash(const World& world, const class GameObject* ignore = nullptr);

} // namespace engine
