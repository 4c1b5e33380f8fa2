#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// One line to stderr; tests can capture lines through the sink. Lines often
// carry text from outside (settings, files, feeds): control characters are
// shown escaped and the line is cut to kMaxLogLine bytes, so nothing reaches
// a terminal as an escape sequence and nothing floods it.
void Log(std::string_view line);
using LogSink = std::function<void(std::string_view)>;
void SetLogSink(LogSink sink); // empty restores stderr

inline constexpr std::size_t kMaxLogLine = 1000;

// The text as Log shows it: C0 and C1 controls and DEL as \xNN or \uNNNN,
// bytes that are not UTF-8 as \xNN, and past maxBytes cut at a character with
// "... (N more bytes)".
std::string PrintableText(std::string_view text, std::size_t maxBytes = kMaxLogLine);

} // namespace engine
