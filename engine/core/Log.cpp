#include "engine/core/Log.h"

#include <cstdio>
#include <typeinfo>

#include "engine/core/Handle.h"

namespace engine {
namespace {
LogSink& sink() {
    static LogSink s;
    return s;
}
} // namespace

void Log(std::string_view line) {
    if (sink()) {
        sink()(line);
        return;
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void SetLogSink(LogSink s) {
    sink() = std::move(s);
}

} // namespace engine
