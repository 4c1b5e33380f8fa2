#pragma once

#include <optional>
#include <string>

namespace game {

// The record kept in the progress file. The defaults are those of a freshly
// made record; a save overwrites every field, so they never reach the file.
struct PlayerData {
    int level = 0;
    int controlType = 0; // 0 = touch, anything else = tilt
    int highScore = 0;
    int audioEnabled = 1;
    int playCounts = 0;
    int versionCode = 1;
    std::optional<std::string> gift = std::string(); // nullopt: the file holds a null

    bool operator==(const PlayerData&) const = default;
};

} // namespace game
