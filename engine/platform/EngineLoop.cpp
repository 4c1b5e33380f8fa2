#include <chrono>
#include <thread>

#include "engine/platform/Engine.h"
#include "engine/render/Renderer.h"

namespace engine {

int Engine::run() {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    auto due = last;
    while (!world_.quitRequested()) {
        auto frameStart = clock::now();
        float dt = std::chrono::duration<float>(frameStart - last).count();
        last = frameStart;
        const uint64_t drawn = renderer_ ? renderer_->framesDrawn() : 0;
        step(dt);
        // With vsync a shown frame waits for the display; a frame like the
        // last is not shown (a paused game), so it waits for nothing. Then,
        // and without vsync, the loop holds the target rate itself, by
        // deadlines so that sleeps do not drift.
        const bool shown = renderer_ && renderer_->framesDrawn() != drawn;
        int target = world_.screen().targetFrameRate;
        if (vsync() && target <= 0) target = 60; // the display's usual rate
        if (target > 0 && !(vsync() && shown)) {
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
