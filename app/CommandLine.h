#pragma once
#include <optional>
#include <string>
#include <vector>

#include "game/GameApp.h"

// Parses the command line into the game's options. On a bad argument returns
// nothing and puts the message in `error`.
std::optional<GameOptions> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
std::string UsageText();
