/*
 * Keeps the shared game state in one record file in the data folder and guards that folder with a
 * lock. Saving and loading both pass through Claim first, which takes the lock when the folder
 * changes and fills savesOff with a reason when nothing may be written there. SaveFile copies the
 * static fields into a PlayerData record and writes it; LoadFile goes the other way, creating a
 * missing file first and moving an unreadable one aside. While savesOff is not empty, SaveFile
 * returns that reason and leaves the file alone.
 */
#include "game/core/SaveManager.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Engine.h"
#include "game/GameSetup.h"
#include "game/core/ProgressFile.h"

namespace {

// The folder this process has claimed, and why it must not save there (empty
// when it may). Once set, a reason holds until another folder is used.
std::filesystem::path claimedFolder;
// Stays set after a Busy or Failed attempt too, so the same folder is not tried again on each
// save.
std::unique_ptr<game::FolderLock> folderLock;
std::string savesOff;

void Claim(const std::filesystem::path& folder, const std::string& path) {
    if (folderLock && claimedFolder == folder) return;
    // The old lock goes before the new one is taken. Folders are compared as written, so "." and
    // "./" count as two; with the first lock still held, the second would find the same lock file
    // busy.
    folderLock.reset();
    savesOff.clear();
    claimedFolder = folder;
    const engine::Product product = KestrunProduct();
    folderLock = std::make_unique<game::FolderLock>((folder / (product.name + ".lock")).string());
    game::FolderLock::State state = folderLock->state();
    std::string holder = folder.string();
    if (state == game::FolderLock::State::Held) {
        // Holding the lock file is not enough: the platform layer can still report a holder
        // elsewhere, which is then handled as Busy and named in the notice.
        if (std::string elsewhere = engine::DataFolderHeldElsewhere(); !elsewhere.empty()) {
            state = game::FolderLock::State::Busy;
            holder = elsewhere;
        }
    }
    switch (state) {
    case game::FolderLock::State::Held:
        // Safe only under the lock, since a temporary file could otherwise belong to a save that
        // another process is still writing.
        game::RemoveStaleTemporaries(path);
        break;
    case game::FolderLock::State::Busy:
        savesOff = "another " + product.title + " is using " + holder + ": progress will not be saved";
        engine::Application::ShowNotice(savesOff, 6);
        break;
    case game::FolderLock::State::Failed:
        // Without the lock another game could save over ours: no saving either.
        savesOff =
            "cannot lock " + folder.string() + " (" + folderLock->error() + "): progress will not be saved";
        engine::Application::ShowNotice(savesOff, 6);
        break;
    }
}

// Where an unreadable file goes: the first free of <file>.bad, <file>.bad.2 ...
// <file>.bad.5, so the earliest copies stay; when all are taken the newest
// slot is reused.
std::string AsideName(const std::string& path) {
    // For data.dat the names tried are data.dat.bad, then data.dat.bad.2 up to data.dat.bad.5. If
    // all five exist the loop ends with the last name still in place, and the rename in LoadFile
    // replaces that file.
    constexpr int kSlots = 5;
    std::string name;
    for (int k = 1; k <= kSlots; ++k) {
        name = path + ".bad" + (k == 1 ? std::string() : "." + std::to_string(k));
        std::error_code ec;
        // symlink_status does not follow links, so a dangling link also counts as a taken slot.
        if (!std::filesystem::exists(std::filesystem::symlink_status(name, ec))) break;
    }
    return name;
}

} // namespace

std::string SaveManager::Path() {
    return (dataFolder / fileName).string();
}

void SaveManager::UseDataFolder(const std::filesystem::path& folder) {
    dataFolder = folder;
    Claim(dataFolder, Path());
}

SaveManager::Status SaveManager::SaveFile() {
    Claim(dataFolder, Path());
    if (!savesOff.empty()) {
        engine::Trace("save", {{"ok", false}, {"error", savesOff}});
        return {savesOff};
    }
    game::PlayerData d;
    d.level = level;
    d.controlType = controlType != ControlType::TOUCH ? 1 : 0;
    d.highScore = highScore;
    d.audioEnabled = audioEnabled;
    d.playCounts = playCounts;
    d.versionCode = versionCode;
    d.gift = gift;
    game::WriteStatus w = game::WriteProgressFile(Path(), d);
    if (w.ok()) {
        // Runs only after a successful write. With a high score of 0 the folder is persisted but
        // KeepDataFolder is not called.
        engine::PersistDataFolder();
        if (highScore > 0) engine::KeepDataFolder();
    }
    engine::Trace("save", {{"ok", w.ok()}, {"error", w.error}, {"highScore", highScore}, {"level", level}});
    return {w.error};
}

SaveManager::Status SaveManager::LoadFile() {
    Claim(dataFolder, Path());
    std::error_code ec;
    if (!std::filesystem::exists(Path(), ec)) {
        Status s = SaveFile();
        // The file decides, not the save's status: a save can report a failed folder sync after
        // the rename has already put the file in place, and then loading goes on.
        if (!std::filesystem::exists(Path(), ec)) return s;
    }
    game::ReadResult r = game::ReadProgressFile(Path());
    if (!r.ok()) {
        // The next save must not bury what could not be read: it goes aside
        // first, and if even that fails nothing is saved over it.
        std::string error = r.error();
        // When saves are already off, perhaps because another process uses the folder, the file
        // stays where it is and only the error is returned.
        if (savesOff.empty()) {
            const std::string aside = AsideName(Path());
            if (std::rename(Path().c_str(), aside.c_str()) == 0) {
                error += "; moved it aside to " + aside;
            } else {
                const std::string why = std::strerror(errno);
                // Blocks later saves in this folder, so the unreadable file is not overwritten.
                // Claim clears the reason only when it takes up another folder.
                savesOff = "progress will not be saved: " + Path() + " could not be read nor moved aside (" +
                           why + ")";
                error += "; cannot move it aside to " + aside + " (" + why + "): progress will not be saved";
            }
        }
        engine::Trace("load", {{"ok", false}, {"error", error}});
        return {error};
    }
    // Fields are assigned only once the whole record has decoded, so a failed load leaves the
    // current values as they were.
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
    // SaveFile returns savesOff itself when saves are off, so equal text means the player has
    // already been told.
    Status s = SaveFile();
    // Saves that are off were announced once when they went off.
    if (!s.ok() && s.error != savesOff) engine::Log("progress not saved: " + s.error);
}

void SaveManager::LoadFileOrLog() {
    Status s = LoadFile();
    if (!s.ok()) engine::Log("progress not loaded, keeping the current settings: " + s.error);
}

void SaveManager::ResetForTests() {
    // With no lock object, the next save or load claims its folder afresh, even if it is the same
    // one.
    folderLock.reset();
    claimedFolder.clear();
    savesOff.clear();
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
