// SIGTERM and SIGINT end a headless run as a quit does: at the next frame,
// with the report written and the progress saved, and exit code 0.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "E2eSupport.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

std::vector<nlohmann::json> TraceLines(const fs::path& p) {
    std::vector<nlohmann::json> out;
    std::ifstream in(p);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded()) out.push_back(j);
    }
    return out;
}

TEST(StopSignal, EndsAHeadlessRunAsAQuitDoes) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        TempDir dir;
        const fs::path trace = dir / "trace.jsonl", report = dir / "report.json";
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("ALSOFT_DRIVERS", "null", 1);
            // An hour of game: far longer than the test waits.
            execl(KESTRUN_BINARY, KESTRUN_BINARY, "--headless", "--autopilot", "--seconds", "3600",
                  "--data-dir", dir.path.c_str(), "--trace", trace.c_str(), "--report", report.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        // Under way: the race has loaded.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        bool racing = false;
        while (!racing && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
            for (const auto& l : TraceLines(trace))
                racing = racing || (l.value("event", "") == "scene" && l.value("index", -1) == 1);
        }
        ASSERT_TRUE(racing) << "the run did not reach the race";
        kill(child, sig);
        int status = 0;
        pid_t done = 0;
        while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        if (done == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "the run went on after the signal";
        }
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
        EXPECT_EQ(WEXITSTATUS(status), 0);
        const nlohmann::json r = ReadJson(report);
        ASSERT_TRUE(r.is_object()) << "no report";
        EXPECT_LT(r["gameSeconds"].get<double>(), 3000);
        // The race saves on the quit notification, the last thing the run does.
        const auto lines = TraceLines(trace);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().value("event", ""), "save") << lines.back().dump();
        EXPECT_TRUE(lines.back().value("ok", false));
        EXPECT_TRUE(fs::exists(dir / "data.dat"));
    }
}

} // namespace
} // namespace e2e
