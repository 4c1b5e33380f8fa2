/*
 * Declares the component that sets frame pacing and stays across scene loads; MainMenu::Start
 * calls OptimizeMemory through Instance, and unloading waits for the frame's end.
 */
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

// Process-wide housekeeping: frame rate, vertical sync, unloading assets.
class OptimizePerformance : public engine::Component {
  public:
    static inline engine::Handle<OptimizePerformance> Instance;
    static void Describe(engine::Fields<OptimizePerformance>&) {}
    void Awake() override;
    void OptimizeMemory();

  private:
    engine::Routine OptimizeMemoryProcess();
};
