/*
 * Builds one JSON object per event and gives it to the sink, the file or both; the two are set
 * independently, and with neither present Trace returns early.
 */
#include "engine/core/Trace.h"

#include <cstdio>

#include "engine/core/World.h"

namespace engine {
namespace {
std::FILE* g_file = nullptr;
TraceSink& sink() {
    static TraceSink s;
    return s;
}
} // namespace

bool OpenTrace(const std::filesystem::path& file, std::string* why) {
    // An earlier trace ends here even if the new file cannot be opened.
    CloseTrace();
    g_file = std::fopen(file.string().c_str(), "w");
    if (!g_file && why) *why = "cannot write " + file.string();
    return g_file != nullptr;
}

void CloseTrace() {
    if (g_file) std::fclose(g_file);
    g_file = nullptr;
}

bool TraceOpen() {
    return g_file || sink();
}

void SetTraceSink(TraceSink s) {
    sink() = std::move(s);
}

void Trace(std::string_view event, Json fields) {
    if (!g_file && !sink()) return;
    Json line = Json::object();
    line["event"] = event;
    if (World::hasCurrent()) {
        line["t"] = World::current().time().time;
        line["f"] = World::current().time().frameCount;
    }
    // Copied last, so a caller's field named "t", "f" or "event" overwrites the stamp.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        line[it.key()] = it.value();
    if (sink()) sink()(line);
    if (g_file) {
        // Invalid UTF-8 is written as a replacement character; the default handler would throw.
        std::string s = line.dump(-1, ' ', false, Json::error_handler_t::replace);
        std::fputs(s.c_str(), g_file);
        std::fputc('\n', g_file);
        std::fflush(g_file);
    }
}

} // namespace engine
