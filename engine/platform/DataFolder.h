#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/Product.h"

namespace engine {

// The folder for progress and settings that outlive the process: overrideDir (--data-dir) when
// not empty, else SDL's preference path for the product's name. Created if missing.
// Returns an empty path and fills *why when it cannot be had or made.
std::filesystem::path ResolveDataFolder(const Product& product, const std::string& overrideDir,
                                        std::string* why = nullptr);

// Makes what was just written to the data folder outlive the process. Files on disk already
// do; the browser keeps them in memory until they are copied to its storage.
void PersistDataFolder();

// Empty when nothing beyond the folder's own lock keeps this process from saving, else the place
// another copy of the game holds: a browser's tabs share one storage that no file lock spans.
std::string DataFolderHeldElsewhere();

// The player has progress worth keeping: where stored data may be cleared under pressure (a
// browser), ask for it to be kept. Asks once a process.
void KeepDataFolder();

// Where the game's read-only data (the folder holding scenes/) may be, in the order tried.
struct GameDataSearch {
    std::string envData;    // <NAME>_DATA, empty when unset
    std::string sourceDir;  // data/ of the source tree, for runs from the build tree
    std::string installDir; // the installed data folder
    std::string exeDir;     // folder of the executable; <exeDir>/../share/<name> is tried second
    std::string name;       // the product's
};

// The non-empty candidates of a search, in order.
std::vector<std::filesystem::path> GameDataCandidates(const GameDataSearch& search);

// The first candidate that holds a scenes/ folder. Returns an empty path and fills *why with
// every place tried when none does.
std::filesystem::path FindGameData(const GameDataSearch& search, std::string* why = nullptr);

// The same search for this process: <NAME>_DATA from the environment, and the executable's
// folder from SDL (or argv0 when SDL cannot tell).
std::filesystem::path FindGameData(const Product& product, const std::string& argv0,
                                   const std::string& sourceDir, const std::string& installDir,
                                   std::string* why = nullptr);

} // namespace engine
