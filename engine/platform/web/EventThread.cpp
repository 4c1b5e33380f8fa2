#include "engine/platform/EventThread.h"

namespace engine {

// The browser build has no threads: jobs run on the caller's, which is the
// page's main thread.
struct EventThread::Impl {
    bool stopping = false;
};

EventThread::EventThread() : impl_(std::make_unique<Impl>()) {}

EventThread::~EventThread() {
    stop();
}

void EventThread::deliver(const std::function<void()>& job) {
    if (!impl_->stopping) job();
}

void EventThread::stop() {
    impl_->stopping = true;
}

} // namespace engine
