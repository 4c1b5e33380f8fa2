#pragma once
#include <optional>
#include <string>
#include <vector>

#include "game/GameApp.h"

// Parses the command line into the game's options. On a bad argument returns
// nothing and puts the message in `error`.
std::optional<GameOptions> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
std::string UsageText();
// A replay brings the run's own seed, frame time, first scene and ads: its
// header's fields replace those options after the checks their options get.
// On a bad header returns false with the message in `error`.
bool ApplyReplayHeader(GameOptions& options, std::string& error);
