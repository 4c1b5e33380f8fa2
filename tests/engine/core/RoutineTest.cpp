/*
 * Fixes in which frame each kind of coroutine wait resumes, and what ends a coroutine early. Host
 * holds routines that log their progress, mostly with the frame number, and the fixture gives it
 * an object in a World that is stepped 1/60 s at a time. Setup already runs frame 1, so a routine
 * started from a test body begins there, its first part running inside StartCoroutine itself. The
 * expected lists spell out frame numbers on that basis.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60;

struct Host : Component {
    std::vector<std::string> log;
    RoutineHandle self;

    Routine Waits() {
        log.push_back("begin f" + frame());
        co_await NextFrame{};
        log.push_back("next f" + frame());
        co_await Seconds{1.0f};
        log.push_back("1s f" + frame());
        co_await EndOfFrame{};
        log.push_back("eof f" + frame());
    }
    Routine Child(int n) {
        for (int i = 0; i < n; ++i)
            co_await NextFrame{};
        log.push_back("child done f" + frame());
    }
    Routine Parent() {
        // Awaiting a routine directly continues in the frame where the child ends (f3); awaiting
        // the handle of a started one continues a frame later (child f6, parent f7).
        co_await Child(2);
        log.push_back("parent after child f" + frame());
        RoutineHandle h = StartCoroutine(Child(3));
        co_await h;
        log.push_back("parent after started child f" + frame());
    }
    Routine StopsItself() {
        log.push_back("a");
        // self is assigned only after StartCoroutine returns, and the first part runs before that,
        // so this wait must come before Stop.
        co_await NextFrame{};
        self.Stop();
        log.push_back("b"); // runs to the next suspension, then the frame is freed
        co_await NextFrame{};
        log.push_back("never");
    }
    Routine Forever() {
        for (;;) {
            co_await Seconds{0.5f};
            // Logged in hundredths of a second: at frame 31 the time is 31/60 = 0.5167 s, which
            // gives 52.
            log.push_back("tick " + std::to_string(static_cast<int>(std::lround(time().time * 100))));
        }
    }
    std::string frame() const { return std::to_string(World::current().time().frameCount); }
};

struct RoutineTest : ::testing::Test {
    World w;
    Host* host = nullptr;
    GameObject* obj = nullptr;
    void SetUp() override {
        obj = &w.CreateObject("host");
        host = &obj->AddComponent<Host>();
        w.AwakePending();
        w.step(kDt); // frame 1
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            w.step(kDt);
    }
};

TEST_F(RoutineTest, EachWaitResumesInItsFrame) {
    host->StartCoroutine(host->Waits()); // first step now, in frame 1
    frames(1);
    frames(60);
    // Frame 2 plus 60 frames of 1/60 s is frame 62; EndOfFrame then resumes within that same
    // frame.
    std::vector<std::string> want{"begin f1", "next f2", "1s f62", "eof f62"};
    EXPECT_EQ(host->log, want);
}

// Started from a frame's Update, before that frame's routines are resumed.
TEST_F(RoutineTest, AZeroSecondWaitResumesInTheNextFrameNeverTheFrameItBegan) {
    struct Starter : Component {
        std::vector<std::string>* log = nullptr;
        bool started = false;
        std::string frame() const { return std::to_string(World::current().time().frameCount); }
        Routine ZeroWaits() {
            log->push_back("begin f" + frame());
            co_await Seconds{0};
            log->push_back("after f" + frame());
            co_await Seconds{0};
            log->push_back("again f" + frame());
        }
        void Update() override {
            if (started) return;
            started = true;
            StartCoroutine(ZeroWaits());
        }
    };
    auto& s = obj->AddComponent<Starter>();
    s.log = &host->log;
    w.AwakePending();
    frames(4);
    // Started in the Update of frame 2, each zero wait costs one frame: 3, then 4.
    std::vector<std::string> want{"begin f2", "after f3", "again f4"};
    EXPECT_EQ(host->log, want);
}

TEST_F(RoutineTest, WholeFrameWaitsEndExactlyAtFixedFrameTimes) {
    // 0.85 s at 1/60 is 51 frames; accumulated float time must not push it to 52.
    std::vector<uint64_t> at;
    struct Timer : Component {
        std::vector<uint64_t>* at;
        Routine Run() {
            for (int i = 0; i < 100; ++i) {
                co_await Seconds{0.85f};
                at->push_back(World::current().time().frameCount);
            }
        }
    };
    auto& t = obj->AddComponent<Timer>();
    t.at = &at;
    t.StartCoroutine(t.Run());
    frames(51 * 100);
    ASSERT_EQ(at.size(), 100u);
    // Each wait starts in the frame where the last one ended, so the first ends at 1 + 51 = 52 and
    // the second at 103.
    for (size_t i = 0; i < at.size(); ++i)
        EXPECT_EQ(at[i], 1 + 51 * (i + 1)) << i;
}

TEST_F(RoutineTest, NestedRoutinesAndAwaitingAStartedOne) {
    host->StartCoroutine(host->Parent());
    frames(10);
    std::vector<std::string> want{"child done f3", "parent after child f3", "child done f6",
                                  "parent after started child f7"};
    EXPECT_EQ(host->log, want);
}

TEST_F(RoutineTest, StopByHandleAndStoppingItselfAreSafe) {
    RoutineHandle h = host->StartCoroutine(host->Forever());
    frames(31);
    EXPECT_EQ(host->log, (std::vector<std::string>{"tick 52"}));
    h.Stop();
    EXPECT_FALSE(h.running());
    frames(100);
    EXPECT_EQ(host->log.size(), 1u);
    host->log.clear();
    host->self = host->StartCoroutine(host->StopsItself());
    frames(5);
    EXPECT_EQ(host->log, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(w.scheduler().count(), 0u);
}

TEST_F(RoutineTest, TimeScaleZeroFreezesGameTimeWaits) {
    host->StartCoroutine(host->Forever());
    // 600 frames pass without game time, so the wait still needs its full 0.5 s, which is the 30
    // frames run afterwards.
    w.time().timeScale = 0;
    frames(600);
    EXPECT_TRUE(host->log.empty());
    w.time().timeScale = 1;
    frames(30);
    EXPECT_EQ(host->log.size(), 1u);
}

TEST_F(RoutineTest, RoutinesStopWithTheirObjectAndWithTheScene) {
    RoutineHandle h = host->StartCoroutine(host->Forever());
    // After the next step host and obj point at destroyed things, so the second half creates a new
    // object.
    Destroy(obj);
    frames(1);
    EXPECT_FALSE(h.running());
    EXPECT_EQ(w.scheduler().count(), 0u);

    // The new scene is empty and the object made below is not kept across the load, so its
    // component and routine go with the old scene.
    w.setSceneBuilder([](World&, int) {});
    GameObject& o = w.CreateObject("other");
    Host& h2 = o.AddComponent<Host>();
    w.AwakePending();
    RoutineHandle h3 = h2.StartCoroutine(h2.Forever());
    w.LoadScene(1);
    frames(1);
    EXPECT_FALSE(h3.running());
    EXPECT_EQ(w.scheduler().count(), 0u);
}

} // namespace
