#include <emscripten.h>
#include <emscripten/html5.h>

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
    clock::time_point last;
};
Loop g_loop;

void Frame(void*) {
    Engine& e = *g_loop.engine;
    auto now = clock::now();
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

// The browser owns the loop: one frame per animation frame it asks for. This
// call never returns to its caller; the page lives on.
int Engine::run() {
    emscripten_set_devicemotion_callback(desktop_.get(), EM_FALSE, OnMotion);
    // A page with no pointer that hovers is a phone's or a tablet's: no keyboard until a key comes.
    desktop_->keyboardPresent(
        EM_ASM_INT({ return !window.matchMedia || matchMedia('(any-hover: hover)').matches; }) != 0);
    g_loop.engine = this;
    g_loop.last = clock::now();
    emscripten_set_main_loop_arg(Frame, nullptr, 0, 1);
    return 0;
}

} // namespace engine
