#pragma once
// Objects, their components and references built from scene and template files.
#include <string>

#include "engine/core/Fields.h"

namespace engine {

class World;

// Builds the objects a scene file describes into the world.
void BuildScene(World& world, const Json& scene, const std::string& file);
// The scene builder that reads data/scenes/ by index.
void LoadSceneFromData(World& world, int index);

} // namespace engine
