#pragma once
// Running the real game binary from a test: a private data folder each, the
// output and exit code kept.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/TempFolder.h"

namespace e2e {

namespace fs = std::filesystem;

using TempDir = testsupport::TempFolder;

struct GameRun {
    int exitCode = -1;
    std::string output; // stdout and stderr
};

// The game with these arguments and a data folder of its own that keeps the
// run off the network (the more-games feed is refused at once, not raced).
// `env` is put before the command ("NAME=value ...").
inline GameRun RunGame(const std::string& args, const fs::path& dataDir, const std::string& env = "") {
    fs::create_directories(dataDir);
    std::ofstream(dataDir / "settings.json") << R"({"urlServer": "offline:"})";
    std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null " + env + " '" +
                      KESTRUN_BINARY + "' " + args + " --data-dir '" + dataDir.string() + "' 2>&1";
    GameRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.output.append(buf.data(), n);
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline nlohmann::json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in, nullptr, false);
}

// A report without what a run cannot repeat (the clock).
inline nlohmann::json Repeatable(nlohmann::json report) {
    report.erase("wallSeconds");
    report.erase("startupMs");
    return report;
}

} // namespace e2e
