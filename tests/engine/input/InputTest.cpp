#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputRecording.h"

using namespace engine;

namespace {

// A flood of touches, from a source, from pointers or from a crafted replay,
// leaves a frame with at most 10 touches and 32 events; the rest waits.
TEST(Input, AFloodOfTouchesIsCappedPerFrameWhereverItComesFrom) {
    World w;
    Input in;
    Input::Source many;
    for (int i = 0; i < 20000; ++i)
        many.touches.push_back({i, {1, 2}, TouchPhase::Began});
    in.setSource(Input::Script, many);
    in.beginFrame(w);
    EXPECT_EQ(in.touchCount(), Input::kMaxTouches);
    in.clearAll();

    for (int i = 0; i < 20000; ++i)
        in.pointerDown(i, {float(i), 0});
    in.beginFrame(w);
    EXPECT_EQ(in.touchCount(), Input::kMaxTouches);
    EXPECT_EQ(in.events().size(), size_t(Input::kMaxTouches)) << "downs past the cap are dropped";
    EXPECT_EQ(in.raw().events.size(), size_t(Input::kMaxEventsPerFrame));
    in.clearAll();

    // Taps each keep their own frame's place in the queue: none is lost.
    for (int i = 0; i < 40; ++i) {
        in.pointerDown(0, {float(i), 0});
        in.pointerUp(0, {float(i), 0});
    }
    int ups = 0;
    for (int f = 0; f < 3; ++f) {
        in.beginFrame(w);
        for (const InputEvent& e : in.events())
            ups += e.kind == InputEvent::Kind::Up;
    }
    EXPECT_EQ(ups, 40);

    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("kestrun-input-flood-" + std::to_string(::getpid()) + ".replay");
    {
        std::ofstream out(file);
        out << R"({"format":"kestrun-replay","version":2,"seed":1})"
            << "\n";
        std::string touches, events;
        for (int i = 0; i < 1000; ++i) { // more than the caps, within a line's bound
            touches += (i ? "," : "") + std::string("[") + std::to_string(i) + ",1,2]";
            events += (i ? "," : "") + std::string("[\"d\",") + std::to_string(i) + ",1,2]";
        }
        out << R"({"f":1,"a":[0,0,0],"t":[)" << touches << R"(],"e":[)" << events << "]}\n";
        out << R"({"end":2})"
            << "\n";
    }
    InputPlayback play("kestrun-replay");
    std::string why;
    ASSERT_TRUE(play.open(file, &why)) << why;
    std::filesystem::remove(file);
    Input replayed;
    play.attach(replayed);
    replayed.beginFrame(w);
    EXPECT_EQ(replayed.touchCount(), Input::kMaxTouches);
    EXPECT_LE(replayed.raw().events.size(), size_t(Input::kMaxEventsPerFrame));
}

} // namespace
