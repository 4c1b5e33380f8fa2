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

// A code of -1 means that no exit code was obtained: the command could not be started or did not
// end normally.
struct ProcessResult {
    int code = -1;
    std::string output; // stdout and stderr
};

// The text goes through a shell, so env takes the form of assignments placed before the binary,
// and callers must quote any paths inside args themselves.
ProcessResult RunGame(const std::string& env, const std::string& args) {
    std::string cmd = env + " '" KESTRUN_BINARY "' " + args + " 2>&1";
    ProcessResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 512> buf{};
    // Reads to the end of the output before pclose, since a child blocked on a full pipe would
    // never exit. Lines longer than 511 characters arrive in pieces and are joined again here.
    while (fgets(buf.data(), static_cast<int>(buf.size()), p))
        r.output += buf.data();
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

struct DesktopRunTest : ::testing::Test {
    testsupport::TempFolder tmp;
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
    // The sizes sit around the limits: 65 brackets are one level too many, and the last text is
    // 1048576 letters plus 17 characters of JSON around them, just over 1 MiB. The deep case is
    // one object holding 99999 nested arrays.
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
            // The other data folders are linked rather than copied, so settings.json is the only
            // thing that differs from the real data. The existence check would let another such
            // row reuse the folder.
            for (const char* d : {"scenes", "templates", "sprites", "clips"})
                if (!fs::exists(data / d))
                    fs::create_directory_symlink(fs::path(KESTRUN_TEST_DATA_DIR) / d, data / d);
            broken = data / "settings.json";
            env = "KESTRUN_DATA='" + data.string() + "'";
        }
        { std::ofstream(broken) << c.text; }
        // Removing the save left by the previous round makes its presence after the run proof that
        // this run got as far as writing it.
        fs::remove(root / "save" / "data.dat");
        ProcessResult r =
            RunGame(env, "--headless --seconds 1 --data-dir '" + (root / "save").string() + "'");
        EXPECT_EQ(r.code, 0) << r.output;
        EXPECT_NE(r.output.find("settings: " + broken.string()), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("using the defaults"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.why), std::string::npos) << r.output;
        EXPECT_TRUE(fs::exists(root / "save" / "data.dat")) << "the menu did not open";
        // The user file must not stay behind, or the row that breaks the defaults file would run
        // with two broken files.
        fs::remove(broken);
    }
}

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
    };
    // Several values sit at the edges of number types: 18446744073709551616 is 2^64, one more than
    // 64 unsigned bits can hold, and 1e-50 is too small for a float and would round to zero.
    for (auto& [args, message] : cases) {
        SCOPED_TRACE(args);
        ProcessResult r = RunGame("", std::string(args) + " --data-dir '" + (root / "save").string() + "'");
        EXPECT_EQ(r.code, 2) << r.output;
        EXPECT_NE(r.output.find(message), std::string::npos) << r.output;
        // The rows share one save folder and nothing removes the file between them, so a run
        // started by one row would also fail the rows after it.
        EXPECT_FALSE(fs::exists(root / "save" / "data.dat")) << "a run started";
    }
}

} // namespace
