#pragma once
// The game's own lossless sound files (.clip): 16-bit samples, each predicted
// from the ones before it and the small differences left stored in as few
// bits as they need. Synthesised clips shrink to about half their WAV size,
// which a page download feels; decoding costs next to nothing.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/Wav.h"

namespace engine {

// Whether these bytes start like a packed clip.
bool isPackedClip(std::span<const std::uint8_t> bytes);

std::vector<std::uint8_t> packClip(const WavData& sound);
// False with a reason in `error` for anything damaged or cut short.
bool unpackClip(std::span<const std::uint8_t> bytes, WavData& out, std::string& error);

bool writePackedClip(const std::filesystem::path& path, const WavData& sound);

} // namespace engine
