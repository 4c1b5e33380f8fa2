#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// One line to stderr; tests can capture lines through the sink.
void Log(std::string_view line);
using LogSink = std::function<void(std::string_view)>;
void SetLogSink(LogSink sink); // empty restores stderr

} // namespace engine
