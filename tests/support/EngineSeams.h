#pragma once
// The engine's process-wide hooks that a test may point at itself: log, trace,
// link opener, clipboard and on-screen notices. Whatever was set through an
// EngineSeams goes back to a fresh process's when it is destroyed, so no test
// leaves a hook (and a pointer to its own locals) behind for the next one.
#include <functional>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/Engine.h"
#include "engine/platform/OpenLink.h"

namespace testsupport {

class EngineSeams {
  public:
    using NoticeHandler = std::function<void(const std::string&, float)>;

    EngineSeams() = default;
    EngineSeams(const EngineSeams&) = delete;
    EngineSeams& operator=(const EngineSeams&) = delete;
    virtual ~EngineSeams() { ResetEngine(); }

    void log(engine::LogSink s) { engine::SetLogSink(std::move(s)); }
    void trace(engine::TraceSink s) { engine::SetTraceSink(std::move(s)); }
    void links(engine::LinkOpener o) { engine::SetLinkOpener(std::move(o)); }
    void clipboard(engine::ClipboardWriter w) { engine::SetClipboardWriter(std::move(w)); }
    void notices(NoticeHandler h) { engine::Application::NoticeHandler() = std::move(h); }

    static void ResetEngine() {
        engine::SetLogSink({});
        engine::SetTraceSink({});
        engine::SetLinkOpener({});
        engine::SetClipboardWriter({});
        engine::Application::NoticeHandler() = {};
    }
};

} // namespace testsupport
