#pragma once
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/render/DrawTypes.h"

namespace engine {

// Pixels in memory, rows from the top, RGBA bytes; for screenshots and checks.
struct Bitmap {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // (x, y) with the origin at the bottom left, as the engine's screen points.
    Rgba pixel(int x, int y) const;

    static std::optional<Bitmap> LoadPng(const std::filesystem::path& path);
    bool savePng(const std::filesystem::path& path) const;
};

} // namespace engine
