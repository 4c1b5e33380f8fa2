#include "game/frontend/OptimizePerformance.h"

#include "engine/core/World.h"
#include "engine/platform/Engine.h"

using namespace engine;

void OptimizePerformance::Awake() {
    // Every copy sets the same values again, the one that then goes too.
    screen().vSyncCount = 0;
    screen().targetFrameRate = 60;
    if (!Instance)
        Instance = HandleTo(this);
    else if (Instance.get() != this)
        engine::Destroy(gameObject());
    world().KeepAcrossLoads(&gameObject());
}

void OptimizePerformance::OptimizeMemory() {
    StartCoroutine(OptimizeMemoryProcess());
}

Routine OptimizePerformance::OptimizeMemoryProcess() {
    co_await EndOfFrame{};
    Application::UnloadUnusedAssets();
}
