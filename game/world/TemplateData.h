#pragma once
#include <string_view>

#include "engine/core/Assets.h"
#include "engine/core/Math.h"

// What a template says about its root object before any copy exists: its own
// placement and the values of one of its components.
namespace templatedata {

engine::Vec3 Position(const engine::Template& t);
engine::Vec3 Rotation(const engine::Template& t);
// The root's component of this type as written in data, or null.
const engine::Json* Component(const engine::Template& t, std::string_view type);
float Number(const engine::Template& t, std::string_view type, std::string_view field, float fallback);
// A field written as an array of numbers ([x, y] or [x, y, z]).
engine::Vec3 Numbers(const engine::Template& t, std::string_view type, std::string_view field,
                     engine::Vec3 fallback);

} // namespace templatedata
