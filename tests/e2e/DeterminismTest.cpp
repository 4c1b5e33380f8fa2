// The same seed and the same input give the same run to the bit: the state
// hash over every transform at every course end, and the whole report.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "E2eSupport.h"

namespace e2e {
namespace {

// Runs the real game as a separate process and judges it by its exit code, its output and the JSON
// report it writes. The first tests compare whole reports, of two runs with one seed and of a
// recording with its replay, after Repeatable has taken out the clock fields. The rest feed the
// game replay files it must refuse, expecting exit code 2 and a message that names the fault.
constexpr const char* kTwoCourses = "--headless --autopilot --courses 2 --seed 7";

TEST(Determinism, TwoAutopilotRunsWithOneSeedAreTheSameRun) {
    TempDir t;
    // The two runs get separate data folders, so that nothing the first one saves can reach the
    // second.
    GameRun a =
        RunGame(std::string(kTwoCourses) + " --report '" + (t / "a.json").string() + "'", t / "dataA");
    GameRun b =
        RunGame(std::string(kTwoCourses) + " --report '" + (t / "b.json").string() + "'", t / "dataB");
    // Checked before the reports are read: a failed run may have left none, and its output tells
    // more than a parse error would.
    ASSERT_EQ(a.exitCode, 0) << a.output;
    ASSERT_EQ(b.exitCode, 0) << b.output;
    nlohmann::json ra = ReadJson(t / "a.json"), rb = ReadJson(t / "b.json");
    // Without this count, two reports with empty hash lists would compare as equal and prove
    // nothing.
    ASSERT_EQ(ra["courseHashes"].size(), 2u) << ra.dump(2); // a hash at each course end
    EXPECT_EQ(Repeatable(ra), Repeatable(rb));
    // Another seed is another run: the hash does tell runs apart.
    GameRun c =
        RunGame("--headless --autopilot --courses 2 --seed 8 --report '" + (t / "c.json").string() + "'",
                t / "dataC");
    ASSERT_EQ(c.exitCode, 0) << c.output;
    // Only the hashes are compared here. Whole reports could differ in some other field and hide a
    // hash that does not depend on the run.
    EXPECT_NE(ReadJson(t / "c.json")["courseHashes"], ra["courseHashes"]);
}

// A whole level cycle (eight courses, both levels, the level change between)
// from either level: the autopilot's run and the replay of its input alone
// must not drift apart, however long.
class RecordedRun : public ::testing::TestWithParam<int> {};

// The parameter is the level the recording starts from, 0 or 1.
TEST_P(RecordedRun, ReplaysToTheSameReportOverAWholeLevelCycle) {
    TempDir t;
    // Goes in front of the command as an environment variable, for the recording only. The replay
    // below is given no level, seed or course count, so it has to get by with what the replay file
    // holds.
    std::string level = "KESTRUN_AUTOPILOT_LEVEL=" + std::to_string(GetParam());
    GameRun rec =
        RunGame("--headless --autopilot --courses 8 --seed 7 --record '" + (t / "run.replay").string() +
                    "' --report '" + (t / "recorded.json").string() + "'",
                t / "dataA", level);
    ASSERT_EQ(rec.exitCode, 0) << rec.output;
    GameRun play = RunGame("--replay '" + (t / "run.replay").string() + "' --report '" +
                               (t / "replayed.json").string() + "'",
                           t / "dataB");
    ASSERT_EQ(play.exitCode, 0) << play.output;
    nlohmann::json recorded = ReadJson(t / "recorded.json"), replayed = ReadJson(t / "replayed.json");
    // A start from level 0 must end on 1, and a start from 1 on 0. Otherwise the run never crossed
    // the level change this test is meant to cover.
    ASSERT_EQ(recorded["level"], 1 - GetParam()) << recorded.dump(2); // the level changed on the way
    ASSERT_EQ(recorded["courseHashes"].size(), 8u);
    EXPECT_EQ(Repeatable(recorded), Repeatable(replayed));
}

// Parameter 0 is shown as Level1 and 1 as Level2 in the test names.
INSTANTIATE_TEST_SUITE_P(FromLevel, RecordedRun, ::testing::Values(0, 1),
                         [](const auto& p) { return "Level" + std::to_string(p.param + 1); });

struct BadReplay {
    const char* name;
    const char* header;
    const char* says; // in the refusal
    const char* body = R"({"a":[0.0,0.0,0.0],"f":1,"t":[]})";
    // Named in the test output instead of printed as bytes.
    friend void PrintTo(const BadReplay& c, std::ostream* os) { *os << c.name; }
};
class ReplayRefused : public ::testing::TestWithParam<BadReplay> {};

TEST_P(ReplayRefused, WithAClearMessageAndNoRun) {
    TempDir t;
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the game opens it.
    std::ofstream(t / "run.replay") << GetParam().header << "\n" << GetParam().body << "\n";
    GameRun r =
        RunGame("--replay '" + (t / "run.replay").string() + "' --report '" + (t / "r.json").string() + "'",
                t / "data");
    EXPECT_EQ(r.exitCode, 2) << r.output; // as a bad command line
    // Looks for a part of the output, so a case may give just the start of a message.
    EXPECT_NE(r.output.find(GetParam().says), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(t / "r.json")); // nothing was played
}

// What is not a plain file is refused at once, without waiting for a writer or
// an end; lines are bounded before anything parses them.
TEST(Replay, OnlyAPlainFileOfBoundedLinesIsRead) {
    TempDir t;
    // Nobody ever writes to this pipe, so a game that simply opened it for reading would hang.
    ASSERT_EQ(::mkfifo((t / "fifo").c_str(), 0644), 0);
    fs::create_directory(t / "folder");
    // At 60000 bytes the line stays under the 65536 limit, so it is the nesting that gets it
    // refused. The next file, with 70000 bytes of padding, breaks the length limit instead.
    std::ofstream(t / "deep") << std::string(60000, '[') << "\n";
    std::ofstream(t / "long") << R"({"format":"kestrun-replay","version":2,"pad":")"
                              << std::string(70000, 'x') << "\"}\n";
    const struct {
        fs::path file;
        const char* says;
    } cases[] = {
        {t / "fifo", "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {t / "folder", "not a regular file"},
        {t / "deep", "line 1: nested deeper than 8 levels"},
        {t / "long", "line 1: longer than 65536 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        // The timeout command runs the game and ends it after 60 seconds. A hang then gives exit
        // code 124 and fails the check for 2, instead of stalling the whole test run.
        GameRun r = RunGame("--replay '" + c.file.string() + "'", t / "data", "timeout 60");
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_NE(r.output.find(c.file.string() + ": " + c.says), std::string::npos) << r.output;
    }
}

constexpr const char* kGoodHeader = R"({"format":"kestrun-replay","version":2,"seed":7})";

INSTANTIATE_TEST_SUITE_P(
    Replay, ReplayRefused,
    ::testing::Values(
        BadReplay{"NewerVersion",
                  R"({"format":"kestrun-replay","version":3,"seed":7,"dt":0.016666668,"scene":0})",
                  "version 3 is not supported"},
        BadReplay{"OlderVersion",
                  R"({"format":"kestrun-replay","version":1,"seed":7,"dt":0.016666668,"scene":0})",
                  "version 1 is not supported"},
        BadReplay{"FarFutureVersion",
                  R"({"format":"kestrun-replay","version":1000,"seed":7,"dt":0.016666668,"scene":0})",
                  "version 1000 is not supported"},
        BadReplay{"NoVersion", R"({"format":"kestrun-replay","seed":7,"dt":0.016666668,"scene":0})",
                  "no format version"},
        BadReplay{"UnknownFormat", R"({"format":"someone-elses","version":1})", "not a replay file"},
        // Every header field is checked as its command-line option is.
        BadReplay{"SeedAText", R"({"format":"kestrun-replay","version":2,"seed":"x"})", R"("seed" is "x")"},
        BadReplay{"SeedNegative", R"({"format":"kestrun-replay","version":2,"seed":-3})", "--seed: '-3'"},
        BadReplay{"DtAText", R"({"format":"kestrun-replay","version":2,"dt":"fast"})", R"("dt" is "fast")"},
        BadReplay{"DtZero", R"({"format":"kestrun-replay","version":2,"dt":0})", "--dt: '0'"},
        BadReplay{"DtNegative", R"({"format":"kestrun-replay","version":2,"dt":-1})", "--dt: '-1'"},
        BadReplay{"DtHuge", R"({"format":"kestrun-replay","version":2,"dt":1e9})",
                  R"("dt" is refused: --dt)"},
        BadReplay{"SceneAText", R"({"format":"kestrun-replay","version":2,"scene":"1"})",
                  R"("scene" is "1")"},
        BadReplay{"SceneTwo", R"({"format":"kestrun-replay","version":2,"scene":2})", "--scene: '2'"},
        BadReplay{"AdsANumber", R"({"format":"kestrun-replay","version":2,"ads":5})", R"("ads" is 5)"},
        BadReplay{"AdsUnknown", R"({"format":"kestrun-replay","version":2,"ads":"many"})", "--ads: 'many'"},
        // A replay is outside input: each field of the wrong type, or a line
        // out of bounds, is named with its line and what was expected.
        BadReplay{"FormatANumber", R"({"format":5,"version":2})",
                  R"(line 1: "format" is 5, expected the text "kestrun-replay")"},
        BadReplay{"FormatAnArray", R"({"format":["kestrun-replay"],"version":2})",
                  R"(line 1: "format" is ["kestrun-replay"], expected)"},
        BadReplay{"VersionAText", R"({"format":"kestrun-replay","version":"2"})",
                  R"(line 1: "version" is "2", expected a whole number)"},
        BadReplay{"HeaderAnArray", R"([{"format":"kestrun-replay"}])", "line 1: is [{"},
        BadReplay{"NotJson", R"({"format":"kestrun-replay","version":2)", "line 1: not JSON"},
        BadReplay{"DeepHeader", R"({"format":"kestrun-replay","version":2,"seed":[[[[[[[[[[1]]]]]]]]]]})",
                  "line 1: nested deeper than 8 levels"},
        BadReplay{"FrameAText", kGoodHeader, R"(line 2: "f" is "1", expected a whole number from 1 to)",
                  R"({"f":"1","t":[],"a":[0,0,0]})"},
        BadReplay{"FrameZero", kGoodHeader, R"(line 2: "f" is 0, expected)", R"({"f":0,"t":[],"a":[0,0,0]})"},
        BadReplay{"TouchNull", kGoodHeader, R"(line 2: "t[0][1]" is null, expected a number)",
                  R"({"f":1,"t":[[0,null,2]],"a":[0,0,0]})"},
        BadReplay{"TouchTooFar", kGoodHeader, R"(line 2: "t[0][2]" is 1e+300, expected a number)",
                  R"({"f":1,"t":[[0,1,1e300]],"a":[0,0,0]})"},
        BadReplay{"UnknownField", kGoodHeader, R"(line 2: unknown field "zz")",
                  R"({"f":1,"t":[],"a":[0,0,0],"zz":1})"},
        BadReplay{"EmptyEvent", kGoodHeader, R"(line 2: "e[0]" is [], expected an event)",
                  R"({"f":1,"e":[[]],"t":[],"a":[0,0,0]})"},
        BadReplay{"EventKind", kGoodHeader, R"(line 2: "e[0][0]" is "x", expected)",
                  R"({"f":1,"e":[["x",0,1,2]],"t":[],"a":[0,0,0]})"},
        BadReplay{"KeyOutOfRange", kGoodHeader, R"(line 2: "e[0][1]" is 99, expected a whole number from 0)",
                  R"({"f":1,"e":[["k",99]],"t":[],"a":[0,0,0]})"},
        BadReplay{"TiltShort", kGoodHeader, R"(line 2: "a" is [0,0], expected an array of 3)",
                  R"({"f":1,"t":[],"a":[0,0]})"},
        BadReplay{"NumberPastADouble", kGoodHeader, "line 2: not JSON",
                  R"({"f":1,"t":[[0,1,1e3000]],"a":[0,0,0]})"},
        BadReplay{"BareNumber", kGoodHeader, "line 2: is 5, expected an object", "5"},
        BadReplay{"EndAText", kGoodHeader, R"(line 2: "end" is "x", expected)", R"({"end":"x"})"},
        BadReplay{"ThirdLine", kGoodHeader, "line 3: not JSON", "{\"f\":1,\"t\":[],\"a\":[0,0,0]}\n{\"f\":"}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
} // namespace e2e
