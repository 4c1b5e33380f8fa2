#pragma once
#include <filesystem>
#include <string>

#include "engine/platform/Product.h"

namespace engine {
class Engine;
class Settings;
} // namespace engine
struct GameOptions;

// What the engine runs. The game is portrait: a window wider than 9:16 shows it
// in a centred column of that shape at the window's full height.
inline engine::Product KestrunProduct() {
    return {.name = "kestrun",
            .title = "Kestrun",
            .orientation = engine::Product::Orientation::Portrait,
            .widestScreen = 9.0f / 16.0f};
}

// The game's read-only data: <KESTRUN_DATA>, the data installed beside the
// executable, the source tree's, the configured install folder. Empty, with
// every place tried in *why, when none holds it.
std::filesystem::path FindKestrunData(const std::string& argv0, std::string* why);

// Hands the settings and the command line's choices (ads, feed address) to the
// game's services before the first scene loads.
void ApplyGameSettings(const engine::Settings& settings, const GameOptions& options);
// Lets the game play itself through the player's own input.
void StartAutopilot(engine::Engine& engine);
