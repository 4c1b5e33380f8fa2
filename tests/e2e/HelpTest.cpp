// The usage text is all a player has to find the options: each option works
// where its usage line says, and the window's line holds every option a
// windowed game honours.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/e2e/E2eSupport.h"

namespace {

// The usage lines from one "kestrun" line to the next.
std::string UsageOf(const std::string& help, const std::string& start) {
    std::istringstream in(help);
    std::string line, out;
    bool inside = false;
    while (std::getline(in, line)) {
        const bool head = line.rfind("  kestrun", 0) == 0;
        if (head)
            inside = line.rfind(start, 0) == 0;
        else if (line.empty() || line.rfind("          ", 0) != 0)
            inside = false;
        if (inside) out += line + "\n";
    }
    return out;
}

TEST(Help, EachModesUsageListsWhatItTakes) {
    e2e::TempDir t;
    e2e::GameRun run = e2e::RunGame("--help", t.path / "d");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    struct Mode {
        const char* line;
        std::vector<const char*> options;
    };
    const Mode modes[] = {
        {"  kestrun [",
         {"--data-dir", "--seed", "--window", "--fullscreen", "--ads", "--autopilot", "--scene", "--trace",
          "--record"}},
        {"  kestrun --headless",
         {"--autopilot", "--seconds", "--frames", "--courses", "--dt", "--seed", "--data-dir", "--scene",
          "--report", "--trace", "--sound-out", "--record", "--replay", "--window"}},
        {"  kestrun --screenshot", {"--scene", "--at", "--autopilot", "--window"}},
    };
    for (const Mode& m : modes) {
        const std::string usage = UsageOf(run.output, m.line);
        ASSERT_FALSE(usage.empty()) << m.line;
        for (const char* o : m.options)
            EXPECT_NE(usage.find(o), std::string::npos) << m.line << ": " << o << "\n" << usage;
    }
}

} // namespace
