/*
 * Parses the arguments, answers --help and --version itself, and hands everything else to RunGame,
 * whose result is the exit code. Bad arguments or a bad replay header end with code 2.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "engine/core/Log.h"
#include "game/GameApp.h"

#ifndef KESTRUN_VERSION
#define KESTRUN_VERSION "0"
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = ParseCommandLine(args, error);
    if (!options) {
        engine::Log("kestrun: " + error); // may quote what was typed: shown escaped
        std::fprintf(stderr, "\n%s", UsageText().c_str());
        return 2;
    }
    if (options->help) {
        std::printf("Kestrun %s, an arcade racing game.\n\n%s", KESTRUN_VERSION, UsageText().c_str());
        return 0;
    }
    if (options->version) {
        std::printf("kestrun %s\n", KESTRUN_VERSION);
        return 0;
    }
    // Comes after the parse so that the recorded values win over those typed beside --replay.
    if (!options->replay.empty() && !ApplyReplayHeader(*options, error)) {
        engine::Log("kestrun: " + error);
        return 2;
    }
    return RunGame(*options, argv[0]);
}
