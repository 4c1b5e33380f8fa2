/*
 * Runs queued jobs in order on one worker thread, while the caller of deliver blocks until its own
 * job is done. The mutex guards the queue and the stopping flag; stopping lets the worker empty
 * the queue before it is joined.
 */
#include "engine/platform/EventThread.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace engine {

struct EventThread::Impl {
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    std::thread worker;
    std::thread::id workerId;

    void run() {
        std::unique_lock lock(m);
        for (;;) {
            cv.wait(lock, [this] { return stopping || !jobs.empty(); });
            if (jobs.empty()) return; // stopping, and everything handed over ran
            auto job = std::move(jobs.front());
            jobs.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }
};

EventThread::EventThread() : impl_(std::make_unique<Impl>()) {
    impl_->worker = std::thread([impl = impl_.get()] { impl->run(); });
    impl_->workerId = impl_->worker.get_id();
}

EventThread::~EventThread() {
    stop();
}

void EventThread::deliver(const std::function<void()>& job) {
    // A job that delivers another would wait for the very thread it occupies, so the inner one
    // runs in place.
    if (std::this_thread::get_id() == impl_->workerId) {
        job();
        return;
    }
    std::promise<void> done;
    {
        std::lock_guard lock(impl_->m);
        // After stop the worker may be gone, so a job queued now could leave the wait below
        // without an end; it is dropped unrun.
        if (impl_->stopping) return;
        impl_->jobs.push_back([&] {
            job();
            done.set_value();
        });
    }
    impl_->cv.notify_one();
    done.get_future().wait();
}

void EventThread::stop() {
    {
        std::lock_guard lock(impl_->m);
        impl_->stopping = true;
    }
    impl_->cv.notify_one();
    if (impl_->worker.joinable()) impl_->worker.join();
}

} // namespace engine
