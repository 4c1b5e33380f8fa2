// The desktop game as a player starts it: the real binary, its settings files.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

struct ProcessResult {
    int code = -1;
    std::string output; // stdout and stderr
};

ProcessResult RunGame(const std::string& env, const std::string& args) {
    // The shell runs this line: env goes in front as an assignment such as KESTRUN_DATA='...', the
    // binary's path is quoted here, and args goes in as it is, so callers quote their own paths.
    // stderr is joined to stdout so that one string holds every message.
    std::string cmd = env + " '" KESTRUN_BINARY "' " + args + " 2>&1";
    ProcessResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 512> buf{};
    // A line longer than 511 characters comes in several pieces, which the appending joins again.
    // Reading to the end before pclose keeps the game from blocking on a full pipe.
    while (fgets(buf.data(), static_cast<int>(buf.size()), p))
        r.output += buf.data();
    int status = pclose(p);
    // pclose gives a wait status, not an exit code; WEXITSTATUS has a meaning only after a normal
    // exit. Anything else becomes -1, which no test here expects.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

struct DesktopRunTest : ::testing::Test {
    testsupport::TempFolder tmp;
    // Initialised from tmp, so tmp must stay declared above it.
    fs::path root = tmp.path;
    void SetUp() override { fs::create_directories(root / "save"); }
};

TEST_F(DesktopRunTest, AMalformedSettingsFileIsNamedAndTheGameStartsWithTheDefaults) {
    struct Case {
        const char* what;
        bool userFile; // else the game's own defaults file
        std::string text;
        const char* why = "";
    };
    // The sizes sit just past the limits or far beyond them: one object around 99999 arrays is
    // 100000 levels, 65 arrays are one level more than the 64 allowed, and 1 << 20 letters fill 1
    // MiB before the 17 characters of JSON around them are counted.
    const Case cases[] = {
        {"user file, bad JSON", true, "{ \"storeLink\": "},
        {"user file, not an object", true, "[1, 2]"},
        {"defaults file, bad JSON", false, "{ nope"},
        {"user file, 100000 objects deep", true,
         "{\"a\":" + std::string(99999, '[') + std::string(99999, ']') + "}", "nested deeper than 64 levels"},
        {"user file, 65 levels deep", true, std::string(65, '[') + std::string(65, ']'),
         "nested deeper than 64 levels"},
        {"user file over 1 MiB", true, "{\"storeLink\": \"" + std::string(1 << 20, 'x') + "\"}",
         "larger than 1 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string env;
        fs::path broken;
        if (c.userFile) {
            broken = root / "save" / "settings.json";
        } else {
            // A copy of the game's data with only its settings broken.
            fs::path data = root / "data";
            fs::create_directories(data);
            // The links last for the whole test, and creating one that exists would throw, so a
            // second case with a broken defaults file needs the check.
            for (const char* d : {"scenes", "templates", "sprites", "clips"})
                if (!fs::exists(data / d))
                    fs::create_directory_symlink(fs::path(KESTRUN_TEST_DATA_DIR) / d, data / d);
            broken = data / "settings.json";
            env = "KESTRUN_DATA='" + data.string() + "'";
        }
        { std::ofstream(broken) << c.text; }
        // Each run must write this file anew; one left by the case before would let the check for
        // an opened menu pass by itself.
        fs::remove(root / "save" / "data.dat");
        ProcessResult r =
            RunGame(env, "--headless --seconds 1 --data-dir '" + (root / "save").string() + "'");
        EXPECT_EQ(r.code, 0) << r.output;
        EXPECT_NE(r.output.find("settings: " + broken.string()), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("using the defaults"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.why), std::string::npos) << r.output;
        EXPECT_TRUE(fs::exists(root / "save" / "data.dat")) << "the menu did not open";
        // A broken user file left here would still be read in the next case, next to the defaults
        // file that case is about.
        fs::remove(broken);
    }
}

// Outside text in a message reaches the terminal escaped: the settings' ads
// mode, a replay's field, a command-line value.
TEST_F(DesktopRunTest, OutsideTextReachesTheTerminalEscaped) {
    { std::ofstream(root / "save" / "settings.json") << R"({"ads": "\u001b]0;pwned\u0007\u001b[2J"})"; }
    {
        std::ofstream(root / "bad.replay") << R"({"format":"kestrun-replay","version":2,"ads":"\u001b[2J"})"
                                           << "\n";
    }
    const std::string save = " --data-dir '" + (root / "save").string() + "'";
    struct Case {
        std::string args, shown;
    } cases[] = {
        {"--headless --frames 2" + save, R"(ads: unknown mode "\x1b]0;pwned\x07\x1b[2J")"},
        {"--replay '" + (root / "bad.replay").string() + "'" + save, R"('\x1b[2J')"},
        {"--headless --seconds $(printf '\033[2J')" + save, R"(--seconds: '\x1b[2J' is not)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        ProcessResult r = RunGame("", c.args);
        EXPECT_NE(r.output.find(c.shown), std::string::npos) << r.output;
        // The escaped form being there is not enough: no raw ESC or BEL may appear anywhere in
        // either stream.
        EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find('\x07'), std::string::npos) << r.output;
    }
}

// Some values fail at the range check and others at parsing: 1e308 still fits a double and is out
// of range, while 1e99999 does not fit and is refused as a number. 18446744073709551616 is 2^64,
// one more than 64 unsigned bits hold.
TEST_F(DesktopRunTest, NumbersPastTheirLimitsAreRefusedBeforeARun) {
    // Each once made a run of no frames, or of a count that wrapped.
    const char* cases[][2] = {
        {"--headless --seconds 1e308", "--seconds: '1e308' is out of range (0 to 86400 s)"},
        {"--headless --dt 1e-30", "--dt: '1e-30' is out of range (0.0001 to 1 s)"},
        {"--headless --dt 1e-50", "--dt: '1e-50' is out of range"},
        {"--headless --dt 2", "--dt: '2' is out of range"},
        {"--headless --courses 4294967295", "--courses: '4294967295' is out of range (1 to 100000)"},
        {"--headless --frames 9223372036854775807", "--frames: '9223372036854775807' is out of range"},
        {"--screenshot x.png --at 1e308", "--at: '1e308' is out of range"},
        {"--headless --seed 18446744073709551616", "--seed: '18446744073709551616' is not a whole number"},
        // Plain decimals only, as the help says: nothing else the C library reads as a number.
        {"--headless --seconds 0x1p3", "--seconds: '0x1p3' is not"},
        {"--headless --seconds 0x10", "--seconds: '0x10' is not"},
        {"--headless --seconds inf", "--seconds: 'inf' is not"},
        {"--headless --dt nan", "--dt: 'nan' is not"},
        {"--headless --seconds ' 3'", "--seconds: ' 3' is not"},
        {"--headless --seconds +3", "--seconds: '+3' is not"},
        {"--headless --seconds 3e", "--seconds: '3e' is not"},
        {"--headless --seconds .", "--seconds: '.' is not"},
        {"--screenshot x.png --at 1e99999", "--at: '1e99999' is not"},
    };
    for (auto& [args, message] : cases) {
        SCOPED_TRACE(args);
        ProcessResult r = RunGame("", std::string(args) + " --data-dir '" + (root / "save").string() + "'");
        EXPECT_EQ(r.code, 2) << r.output;
        EXPECT_NE(r.output.find(message), std::string::npos) << r.output;
        // The save folder is shared by all the cases and starts empty, so a single run that got as
        // far as saving would show here.
        EXPECT_FALSE(fs::exists(root / "save" / "data.dat")) << "a run started";
    }
}

} // namespace
