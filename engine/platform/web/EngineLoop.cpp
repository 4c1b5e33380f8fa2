#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/input/DesktopInput.h"
#include "engine/platform/Engine.h"

namespace engine {

namespace {
using clock = std::chrono::steady_clock;

struct Loop {
    Engine* engine = nullptr;
    clock::time_point last; // the last step
    clock::time_point due;  // the next step, when the game holds a frame rate
};
Loop g_loop;

// A screen faster than the game's frame rate gets a step only at those of its
// frames that are due, by deadlines so the rate holds on average (2 of 3 at
// 90 Hz). A frame a little early still counts: animation frames jitter.
bool Due(Engine& e, clock::time_point now) {
    const int target = e.world().screen().targetFrameRate;
    if (target <= 0) return true;
    const auto budget =
        std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / target));
    if (now < g_loop.due - budget / 4) return false;
    g_loop.due = std::max(g_loop.due + budget, now);
    return true;
}

// Frames follow the screen, and a hidden page gets none. SDL answers a swap
// interval of 0 (vsync off) by moving the loop to timers, which would run
// frames nobody sees: the loop goes back to animation frames.
void KeepOnAnimationFrames() {
    int mode = 0;
    int value = 0;
    emscripten_get_main_loop_timing(&mode, &value);
    if (mode != EM_TIMING_RAF || value != 1) emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
}

// The page's safe-area insets (shell.js), from CSS pixels to the window's.
void ReadSafeArea(Screen& s) {
    float v[5] = {};
    const int got = EM_ASM_INT(
        {
            var a = Module.engineSafeArea ? Module.engineSafeArea() : null;
            if (!a) return 0;
            for (var i = 0; i < 4; i++)
                HEAPF32[($0 >> 2) + i] = a[i];
            HEAPF32[($0 >> 2) + 4] = window.innerWidth;
            return 1;
        },
        v);
    if (got == 0 || v[4] <= 0) return;
    const float k = static_cast<float>(s.windowWidth) / v[4];
    s.windowSafe = {v[0] * k, v[1] * k, v[2] * k, v[3] * k};
}

void Frame(void*) {
    Engine& e = *g_loop.engine;
    auto now = clock::now();
    if (!Due(e, now)) return;
    ReadSafeArea(e.world().screen());
    float dt = std::chrono::duration<float>(now - g_loop.last).count();
    g_loop.last = now;
    try {
        e.step(dt);
    } catch (const std::exception& error) {
        // The frames run from the browser, outside the caller's error boundary:
        // say what went wrong and end as a quit does, rather than run on broken.
        Log(e.options().product.name + ": " + error.what());
        emscripten_cancel_main_loop();
        e.shutdown();
        return;
    }
    KeepOnAnimationFrames();
    // For the page's tests: when the first frame reached the screen, and that frames go on.
    if (e.frames() == 1) EM_ASM({ Module.engineFirstFrameMs = performance.now(); });
    EM_ASM({ Module.engineFrames = $0; }, static_cast<double>(e.frames()));
    // And whether a full-screen overlay (an ad) holds the input now.
    EM_ASM({ Module.engineInputCaptured = !!$0; }, e.input().captured() ? 1 : 0);
    if (e.quitting()) {
        emscripten_cancel_main_loop();
        e.shutdown();
    }
}

// The device's acceleration with gravity, in g, as a desktop sensor reads it.
// Browsers that cannot tell leave the fields NaN: no sensor has spoken yet.
EM_BOOL OnMotion(int, const EmscriptenDeviceMotionEvent* m, void* user) {
    constexpr double g = 9.80665;
    static_cast<DesktopInput*>(user)->motion(Vec3{static_cast<float>(m->accelerationIncludingGravityX / g),
                                                  static_cast<float>(m->accelerationIncludingGravityY / g),
                                                  static_cast<float>(m->accelerationIncludingGravityZ / g)});
    return EM_FALSE;
}
} // namespace

// The browser owns the loop: a step at each animation frame that is due. The
// loop is left to the page, not entered by unwinding the stack: with wasm's own
// exceptions the unwinding would run the callers' cleanups, and the engine with
// them, under the frames still to come.
int Engine::run() {
    emscripten_set_devicemotion_callback(desktop_.get(), EM_FALSE, OnMotion);
    // A page with no pointer that hovers is a phone's or a tablet's: no keyboard until a key comes.
    desktop_->keyboardPresent(
        EM_ASM_INT({ return !window.matchMedia || matchMedia('(any-hover: hover)').matches; }) != 0);
    g_loop.engine = this;
    g_loop.last = g_loop.due = clock::now();
    framesGoOn_ = true;
    emscripten_set_main_loop_arg(Frame, nullptr, 0, 0);
    return 0;
}

} // namespace engine
