#pragma once
#include <string>

namespace engine {
class Settings;
}

// Hands the settings to the game's services before the first scene loads:
// the store-page link ("storeLink"), the more-games feed ("urlServer"), and
// the advertising identifiers and network ("ads": {"mode", "androidAppId",
// ...}). A mode given on the command line wins over the settings' one; empty
// means not given. An unknown mode is reported and the house network used.
void ApplyServiceSettings(const engine::Settings& settings, const std::string& adsModeFromCommandLine);
