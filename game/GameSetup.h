#pragma once

namespace engine {
class Engine;
class Settings;
} // namespace engine
struct GameOptions;

// The game is portrait: a window wider than this (width / height) shows it in
// a centred column of this shape at the window's full height.
inline constexpr float kWidestScreen = 9.0f / 16.0f;

// Hands the settings and the command line's choices (ads, feed address) to the
// game's services before the first scene loads.
void ApplyGameSettings(const engine::Settings& settings, const GameOptions& options);
// Lets the game play itself through the player's own input.
void StartAutopilot(engine::Engine& engine);
