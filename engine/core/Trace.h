#pragma once
#include <filesystem>
#include <string_view>

#include "engine/core/Fields.h"

namespace engine {

// One JSON object per line for each thing worth following in a run, stamped
// with game time "t" and frame "f". Nothing is written unless a trace is open.
bool OpenTrace(const std::filesystem::path& file, std::string* why = nullptr);
void CloseTrace();
bool TraceOpen();
void Trace(std::string_view event, Json fields = Json::object());
// Tests can watch the trace without a file.
using TraceSink = std::function<void(const Json&)>;
void SetTraceSink(TraceSink sink);

} // namespace engine
