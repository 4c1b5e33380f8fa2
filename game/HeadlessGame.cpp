/*
 * Builds the game inside an engine for code that steps it directly, without going through RunGame.
 * Construction follows the base classes: the save folder, then the state reset and the engine,
 * then the harness over that engine. The constructor body registers components, claims the folder
 * and loads the scene.
 */
#include "game/HeadlessGame.h"

#include "game/GameSetup.h"

#include <atomic>
#include <random>

#include "engine/core/Random.h"
#include "engine/platform/DataFolder.h"
#include "game/GameComponents.h"
#include "game/core/RunStats.h"
#include "game/core/SaveManager.h"

using namespace engine;

std::filesystem::path GameDataFolder() {
    std::string why;
    return FindKestrunData("", &why);
}

void ResetGameProcessState(uint64_t seed) {
    SaveManager::ResetForTests();
    RunStats::Reset();
    Random::Seed(seed);
}

namespace {
// The random number separates processes and the counter separates calls within one: the first
// folder's name ends in -0, the next in -1.
std::filesystem::path FreshFolder() {
    static std::atomic<int> n{0};
    std::random_device rd;
    auto p = std::filesystem::temp_directory_path() /
             (KestrunProduct().name + "-test-" + std::to_string(rd()) + "-" + std::to_string(n++));
    std::filesystem::create_directories(p);
    return p;
}

EngineOptions MakeOptions(const HeadlessGameOptions& o) {
    EngineOptions e;
    e.product = KestrunProduct();
    e.headless = !o.window;
    e.gameData = GameDataFolder();
    e.width = o.width;
    e.height = o.height;
    e.fixedFrameTime = o.dt;
    e.sound = o.sound ? EngineOptions::Sound::Loopback : EngineOptions::Sound::Silent;
    e.offscreenDrawing = o.drawing;
    return e;
}
} // namespace

namespace headless_detail {
SaveFolder::SaveFolder(const std::filesystem::path& given)
    : path(given.empty() ? FreshFolder() : given), removeAfter(given.empty()) {}
SaveFolder::~SaveFolder() {
    if (!removeAfter) return;
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}
} // namespace headless_detail

// The comma expression resets the shared state first, so what an earlier game left is gone before
// the engine is built.
HeadlessGame::HeadlessGame(HeadlessGameOptions o)
    : headless_detail::SaveFolder(o.saveDir), headless_detail::EngineHolder{(
                                                  ResetGameProcessState(o.seed),
                                                  std::make_unique<Engine>(MakeOptions(o)))},
      Harness(*owned) {
    RegisterGameComponents();
    SaveManager::UseDataFolder(SaveFolder::path);
    if (o.scene >= 0) loadScene(o.scene);
}

HeadlessGame::~HeadlessGame() = default;

void HeadlessGame::loadScene(int index) {
    world().LoadSceneNow(index);
}
