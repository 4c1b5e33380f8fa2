// Text from outside (settings, the progress file, a feed, a replay) reaches
// the log and the terminal; it must never arrive there as escape sequences.
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/EngineSeams.h"

namespace engine {
namespace {

TEST(Log, ShowsControlCharactersEscapedAndCutsLongLines) {
    testsupport::EngineSeams seams;
    std::vector<std::string> lines;
    seams.log([&](std::string_view l) { lines.emplace_back(l); });
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain words, and héllo 🚗", "plain words, and héllo 🚗"},
        {"ads: unknown mode \"\x1b]0;pwned\x07\x1b[2J\"", "ads: unknown mode \"\\x1b]0;pwned\\x07\\x1b[2J\""},
        {"two\nlines\r\tand\x7f", "two\\x0alines\\x0d\\x09and\\x7f"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"C1 \xc2\x9b"
         "2J",
         "C1 \\u009b2J"},                                        // the one-byte CSI, as UTF-8
        {"not utf-8 \xff\xc3(", "not utf-8 \\xff\\xc3("},        // raw bytes, a cut sequence
        {"\xed\xa0\x80 surrogate", "\\xed\\xa0\\x80 surrogate"}, // not a character at all
        {std::string(kMaxLogLine + 500, 'x'), std::string(kMaxLogLine, 'x') + "... (500 more bytes)"},
        {std::string(kMaxLogLine - 1, 'x') + "é", std::string(kMaxLogLine - 1, 'x') + "... (2 more bytes)"},
    };
    for (const Case& c : cases) {
        lines.clear();
        Log(c.in);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], c.out);
    }
}

} // namespace
} // namespace engine
