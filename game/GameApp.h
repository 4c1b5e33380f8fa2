#pragma once
#include <cstdint>
#include <optional>
#include <string>

// Everything the command line can ask of a run.
struct GameOptions {
    // The ranges a run accepts: past them a number is a mistake, and the
    // frame count it gives would overflow.
    static constexpr double kMaxSeconds = 24.0 * 60 * 60;        // a day of game time
    static constexpr long long kMaxFrames = 24LL * 60 * 60 * 60; // a day at 60 frames a second
    static constexpr long long kMaxCourses = 100000;
    static constexpr double kMinDt = 1e-4, kMaxDt = 1;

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
