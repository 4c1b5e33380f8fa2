#include "game/core/SaveManager.h"

#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "game/core/ProgressFile.h"

std::string SaveManager::Path() {
    return (dataFolder / fileName).string();
}

SaveManager::Status SaveManager::SaveFile() {
    game::PlayerData d;
    d.level = level;
    d.controlType = controlType != ControlType::TOUCH ? 1 : 0;
    d.highScore = highScore;
    d.audioEnabled = audioEnabled;
    d.playCounts = playCounts;
    d.versionCode = versionCode;
    d.gift = gift;
    game::WriteStatus w = game::WriteProgressFile(Path(), d);
    engine::Trace("save", {{"ok", w.ok()}, {"error", w.error}, {"highScore", highScore}, {"level", level}});
    return {w.error};
}

SaveManager::Status SaveManager::LoadFile() {
    std::error_code ec;
    if (!std::filesystem::exists(Path(), ec)) {
        Status s = SaveFile();
        if (!std::filesystem::exists(Path(), ec)) return s;
    }
    game::ReadResult r = game::ReadProgressFile(Path());
    if (!r.ok()) {
        engine::Trace("load", {{"ok", false}, {"error", r.error()}});
        return {r.error()};
    }
    const game::PlayerData& d = r.value();
    level = d.level;
    controlType = d.controlType != 0 ? ControlType::TILT : ControlType::TOUCH;
    highScore = d.highScore;
    audioEnabled = d.audioEnabled;
    playCounts = d.playCounts;
    versionCode = d.versionCode;
    gift = d.gift;
    engine::Trace("load",
                  {{"ok", true}, {"highScore", highScore}, {"level", level}, {"playCounts", playCounts}});
    return {};
}

void SaveManager::SaveFileOrLog() {
    Status s = SaveFile();
    if (!s.ok()) engine::Log("progress not saved: " + s.error);
}

void SaveManager::LoadFileOrLog() {
    Status s = LoadFile();
    if (!s.ok()) engine::Log("progress not loaded, keeping the current settings: " + s.error);
}

void SaveManager::ResetForTests() {
    level = 0;
    controlType = ControlType::TOUCH;
    highScore = 0;
    audioEnabled = 1;
    playCounts = 0;
    versionCode = 0;
    gift = std::string();
    firstPlay = true;
    courseIndex = 0;
    score = 0;
    enemySpeed = 0;
    relivePlayer = false;
}
