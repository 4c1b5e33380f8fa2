#include "engine/platform/DataFolder.h"

#include <SDL.h>

#include <cstdlib>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

fs::path ResolveDataFolder(const Product& product, const std::string& overrideDir, std::string* why) {
    fs::path dir;
    if (!overrideDir.empty()) {
        dir = overrideDir;
    } else {
#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
        // SDL takes XDG_DATA_HOME as it stands; the XDG rules count an empty or
        // relative one as unset, which means ~/.local/share.
        const char* xdg = std::getenv("XDG_DATA_HOME");
        if (xdg != nullptr && xdg[0] != '/') {
            const char* home = std::getenv("HOME");
            if (home == nullptr || home[0] != '/') {
                if (why != nullptr)
                    *why = "no preference path: XDG_DATA_HOME is not absolute and HOME is unset";
                return {};
            }
            dir = fs::path(home) / ".local" / "share" / product.name / product.name;
        }
#endif
        if (dir.empty()) {
            char* pref = SDL_GetPrefPath(product.name.c_str(), product.name.c_str());
            if (pref == nullptr) {
                if (why != nullptr) *why = std::string("no preference path: ") + SDL_GetError();
                return {};
            }
            dir = pref;
            SDL_free(pref);
        }
    }
    std::error_code made;
    fs::create_directories(dir, made);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        // Why the folder could not be made, not that it is missing since.
        if (made) ec = made;
        if (why != nullptr) {
            *why = "cannot create data folder " + dir.string() + (ec ? ": " + ec.message() : std::string());
        }
        return {};
    }
    return dir;
}

std::vector<fs::path> GameDataCandidates(const GameDataSearch& search) {
    std::vector<fs::path> out;
    if (!search.envData.empty()) out.emplace_back(search.envData);
    // An installed program reads the data installed beside it, even when the
    // source tree it was built from, or an older install in the configured
    // prefix, is still on the disk.
    if (!search.exeDir.empty() && !search.name.empty()) {
        out.push_back((fs::path(search.exeDir) / ".." / "share" / search.name).lexically_normal());
    }
    for (const std::string* dir : {&search.sourceDir, &search.installDir}) {
        if (!dir->empty()) out.emplace_back(*dir);
    }
    return out;
}

fs::path FindGameData(const GameDataSearch& search, std::string* why) {
    const std::vector<fs::path> candidates = GameDataCandidates(search);
    std::error_code ec;
    for (const fs::path& dir : candidates) {
        // Passing ec makes a candidate that cannot be examined count as a miss instead of
        // throwing.
        if (fs::is_directory(dir / "scenes", ec)) return dir;
    }
    if (why != nullptr) {
        std::string tried;
        for (const fs::path& dir : candidates)
            tried += (tried.empty() ? "" : ", ") + dir.string();
        *why = "no game data (a folder holding scenes/) in: " + (tried.empty() ? "nowhere" : tried);
    }
    return {};
}

fs::path FindGameData(const Product& product, const std::string& argv0, const std::string& sourceDir,
                      const std::string& installDir, std::string* why) {
    GameDataSearch search;
    if (const char* env = product.environment("DATA")) search.envData = env;
    search.name = product.name;
    search.sourceDir = sourceDir;
    search.installDir = installDir;
    if (char* base = SDL_GetBasePath()) {
        search.exeDir = base;
        SDL_free(base);
    } else if (argv0.find('/') != std::string::npos) {
        // A bare name such as game tells no folder, so exeDir stays empty and the share candidate
        // is left out.
        search.exeDir = fs::path(argv0).parent_path().string();
    }
    return FindGameData(search, why);
}

} // namespace engine
