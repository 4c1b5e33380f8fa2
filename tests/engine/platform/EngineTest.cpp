#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/platform/Engine.h"
#include "engine/render/Renderer.h"

namespace {

using engine::Engine;
using engine::EngineOptions;

// A window on the test's display (the dummy video driver), silent.
EngineOptions Windowed() {
    EngineOptions o;
    o.width = 90;
    o.height = 160;
    o.sound = EngineOptions::Sound::Silent;
    return o;
}

TEST(Engine, AFailedStartLeavesNoGlobalBehind) {
    EngineOptions o;
    o.headless = true;
    o.sound = EngineOptions::Sound::Silent;
    o.width = -1; // no surface can be made
    EXPECT_THROW(Engine{o}, std::runtime_error);
    EXPECT_EQ(Engine::current(), nullptr);
    EXPECT_FALSE(engine::World::hasCurrent());

    Engine ok(Windowed());
    EXPECT_EQ(Engine::current(), &ok) << "and a later start works";
}

// What the game asks of the display reaches the window at the next frame,
// as the renderer itself reports it.
TEST(Engine, VsyncAndTheScreensaverFollowTheScreenSettings) {
    Engine e(Windowed());
    ASSERT_NE(e.renderer(), nullptr);
    engine::Screen& s = e.world().screen();

    struct Step {
        int vSyncCount, sleepTimeout;
        bool vsync, screenSaver;
    } steps[] = {
        {1, -2, true, true},
        {0, -2, false, true},  // the housekeeping's setting
        {0, -1, false, false}, // tilt steering: the screen never sleeps
        {1, 30, true, true},
    };
    for (const Step& st : steps) {
        s.vSyncCount = st.vSyncCount;
        s.sleepTimeout = st.sleepTimeout;
        e.step(1.0f / 60);
        EXPECT_EQ(e.renderer()->vsync(), st.vsync) << "vSyncCount " << st.vSyncCount;
        EXPECT_EQ(e.vsync(), st.vsync);
        EXPECT_EQ(e.screenSaverAllowed(), st.screenSaver) << "sleepTimeout " << st.sleepTimeout;
    }
}

// A frame like the last is not shown, so the display does not pace it: the
// loop must, or a paused game spins a whole core.
struct CountFrames : engine::Component {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    int frames = 0;
    void Update() override {
        ++frames;
        if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(500))
            gameObject().world().Quit();
    }
};

TEST(Engine, UnchangedFramesWithVsyncKeepTheFrameRate) {
    Engine e(Windowed());
    e.world().screen().vSyncCount = 1;
    e.world().screen().targetFrameRate = 60;
    auto& count = e.world().CreateObject("counter").AddComponent<CountFrames>();
    e.run();
    EXPECT_GE(count.frames, 5);
    EXPECT_LE(count.frames, 45); // 30 at 60 frames a second
}

// A hidden page may get no next frame: the pause notification runs inside the
// call that tells of it, once for each change (a page is hidden, then unloaded).
struct PauseLog : engine::Component {
    std::vector<bool> heard;
    void OnApplicationPause(bool paused) override { heard.push_back(paused); }
};

TEST(Engine, LeavingAndReturningToViewNotifyAtOnceAndOncePerChange) {
    Engine e(Windowed());
    auto& log = e.world().CreateObject("log").AddComponent<PauseLog>();
    e.step(1.0f / 60);
    struct Call {
        bool pause;
        std::vector<bool> heard;
    } calls[] = {
        {true, {true}},         // hidden
        {true, {true}},         // then unloaded: nothing more
        {false, {true, false}}, // shown again
        {false, {true, false}}, {true, {true, false, true}},
    };
    for (const Call& c : calls) {
        e.pause(c.pause);
        EXPECT_EQ(log.heard, c.heard) << "with no frame between";
        EXPECT_EQ(e.paused(), c.pause);
    }
}

} // namespace
