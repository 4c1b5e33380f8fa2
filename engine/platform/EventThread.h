#pragma once
#include <functional>
#include <memory>

namespace engine {

// Where an outside service raises its events: a thread of its own on the
// desktop (as a real SDK does), the caller's own thread where the platform
// has none. Either way deliver() returns once the job has run, so events land
// in the frame that caused them and seeded runs repeat.
class EventThread {
  public:
    EventThread();
    ~EventThread(); // same as stop()
    EventThread(const EventThread&) = delete;
    EventThread& operator=(const EventThread&) = delete;

    // Runs the job there and waits for it; from inside a job it runs at once.
    // After stop() jobs are dropped.
    void deliver(const std::function<void()>& job);
    // Lets the jobs handed over finish, then ends the thread.
    void stop();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
