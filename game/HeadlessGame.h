#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>

#include "engine/platform/Harness.h"

struct HeadlessGameOptions {
    int scene = 1; // -1: load nothing
    uint64_t seed = 1;
    std::filesystem::path saveDir; // empty: a fresh temporary folder, removed afterwards
    bool sound = false;            // mix offline and capture (else silent)
    int width = 1080, height = 1920;
    float dt = 1.0f / 60;
    bool drawing = false; // keep a software renderer for screenshots
    // A real window (on the tests' dummy display): input comes through SDL's queue.
    bool window = false;
};

namespace headless_detail {
// Made before the engine and removed after it, also when a constructor throws
// (a scene that fails to load).
struct SaveFolder {
    explicit SaveFolder(const std::filesystem::path& given);
    ~SaveFolder();
    SaveFolder(const SaveFolder&) = delete;
    SaveFolder& operator=(const SaveFolder&) = delete;
    std::filesystem::path path;
    bool removeAfter = false;
};
struct EngineHolder {
    std::unique_ptr<engine::Engine> owned;
};
} // namespace headless_detail

// The real game in a headless engine, as tests, benchmarks and the autopilot
// drive it: the shared state reset to a new process's, the game's data, a
// seeded generator and a private save folder.
class HeadlessGame : private headless_detail::SaveFolder,
                     private headless_detail::EngineHolder,
                     public engine::Harness {
  public:
    explicit HeadlessGame(HeadlessGameOptions options = {});
    ~HeadlessGame();
    const std::filesystem::path& saveDir() const { return SaveFolder::path; }
    void loadScene(int index); // now, as at the end of a frame
};

// Resets every process-wide value of the game (shared state, counters,
// singletons) to what a new process starts with.
void ResetGameProcessState(uint64_t seed);
// The game's data folder in the source tree or installed.
std::filesystem::path GameDataFolder();
