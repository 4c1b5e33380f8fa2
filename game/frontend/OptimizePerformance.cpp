#include "game/frontend/OptimizePerformance.h"

using namespace engine;

void OptimizePerformance::Awake() {}
void OptimizePerformance::OptimizeMemory() {}
Routine OptimizePerformance::OptimizeMemoryProcess() { co_return; }
