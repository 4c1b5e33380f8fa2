#include <chrono>
#include <thread>

#include "engine/platform/Engine.h"

namespace engine {

int Engine::run() {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    auto due = last;
    while (!world_.quitRequested()) {
        auto frameStart = clock::now();
        float dt = std::chrono::duration<float>(frameStart - last).count();
        last = frameStart;
        step(dt);
        // With vsync the display paces the frames; without, the loop holds
        // the target rate itself, by deadlines so that sleeps do not drift.
        int target = world_.screen().targetFrameRate;
        if (target > 0 && !vsync()) {
            auto budget =
                std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / target));
            due += budget;
            auto now = clock::now();
            if (due < now - budget) due = now; // far behind: start afresh rather than rush
            std::this_thread::sleep_until(due);
        } else {
            due = clock::now();
        }
    }
    shutdown();
    return 0;
}

} // namespace engine
