#pragma once
#include <cstdint>
#include <optional>
#include <string>

// Everything the command line can ask of a run.
struct GameOptions {
    bool help = false, version = false;
    bool headless = false, autopilot = false, fullscreen = false;
    std::string dataDir;
    std::optional<uint64_t> seed;
    int width = 540, height = 960;
    bool windowGiven = false;
    std::optional<double> seconds;
    std::optional<long long> frames;
    std::optional<int> courses;
    float dt = 1.0f / 60;
    int scene = 0;
    std::string report, trace, screenshot, soundOut;
    std::optional<double> at;
    std::string ads; // empty: the setting decides
    std::string record, replay;
};

// Runs the game as asked: windowed until the window closes, or headless until
// its limit. Returns the process exit code.
int RunGame(const GameOptions& options, const char* argv0);
