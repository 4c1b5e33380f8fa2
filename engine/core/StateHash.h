#pragma once
#include <cstdint>

namespace engine {

class World;

// A hash over every object's name, world placement and shown flag, bit for
// bit: two runs that agree here are the same run.
uint64_t WorldStateHash(const World& world);

} // namespace engine
