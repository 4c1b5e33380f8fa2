// Without a display the windowed game stops at once with a clear message,
// while headless runs and screenshots need none.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "E2eSupport.h"

namespace e2e {
namespace {

// Works like RunGame but forces no video driver: the display variables are removed, so the game
// has to cope with what is left. The exit code stays -1 when the command cannot be started or its
// shell is ended by a signal.
GameRun WithoutDisplay(const std::string& env, const std::string& args, const fs::path& dataDir) {
    fs::create_directories(dataDir);
    std::ofstream(dataDir / "settings.json") << R"({"urlServer": "offline:"})";
    // The order matters: `env` comes after the -u options, so "DISPLAY=:97" sets again what was
    // just removed. A game that hangs is stopped after 60 seconds, and timeout then returns 124,
    // which fails the exit code checks instead of blocking the suite.
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + env +
                      " SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null timeout 60 '" KESTRUN_BINARY "' " + args +
                      " --data-dir '" + dataDir.string() + "' 2>&1";
    GameRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.output.append(buf, n);
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(NoDisplay, TheWindowedGameSaysSoAndExits) {
    TempDir t;
    for (const char* env : {"", "DISPLAY=:97"}) { // none, or one nobody serves
        GameRun r = WithoutDisplay(env, "", t / "data");
        EXPECT_EQ(r.exitCode, 1) << env << "\n" << r.output;
        EXPECT_NE(r.output.find("no display found: set DISPLAY, or run with --headless"), std::string::npos)
            << r.output;
    }
}

TEST(NoDisplay, HeadlessRunsAndScreenshotsNeedNone) {
    TempDir t;
    GameRun run = WithoutDisplay("", "--headless --frames 30", t / "data");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The path is put in single quotes because the whole command goes through a shell.
    GameRun shot = WithoutDisplay("", "--screenshot '" + (t / "s.png").string() + "' --at 0.5", t / "data");
    EXPECT_EQ(shot.exitCode, 0) << shot.output;
    EXPECT_TRUE(fs::exists(t / "s.png"));
}

} // namespace
} // namespace e2e
