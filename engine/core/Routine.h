#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Handle.h"

namespace engine {

class Scheduler;
struct RoutineTask;

// Await one of these inside a routine.
struct NextFrame {};
struct Seconds {
    float seconds;
};
struct EndOfFrame {};
// Resumes once the predicate is true, checked once a frame.
struct WaitUntil {
    std::function<bool()> pred;
};

enum class WaitKind { None, NextFrame, Seconds, EndOfFrame, Task, Until };

// A coroutine that runs over several frames. Nothing happens until it is
// started on a component or awaited by another routine.
class [[nodiscard]] Routine {
  public:
    struct promise_type {
        RoutineTask* task = nullptr;
        coro::coroutine_handle<promise_type> parent;
        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(coro::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        // Waits are set by the awaiters below.
        auto await_transform(NextFrame) noexcept;
        auto await_transform(Seconds s) noexcept;
        auto await_transform(EndOfFrame) noexcept;
        auto await_transform(WaitUntil w) noexcept;
        auto await_transform(Routine&& child) noexcept;
        auto await_transform(const struct RoutineHandle& h) noexcept;
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() { destroy(); }
    bool valid() const { return static_cast<bool>(h_); }
    Handle handle() const { return h_; }

  private:
    void destroy() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

// Kept by the starter to stop a routine or ask whether it still runs.
struct RoutineHandle {
    std::weak_ptr<RoutineTask> task;
    void Stop();
    bool running() const;
    explicit operator bool() const { return running(); }
};

// One started routine: a root coroutine and the chain of nested ones it awaits.
struct RoutineTask {
    Routine root;
    Routine::Handle top; // innermost coroutine, the one that is suspended
    LifeWatch owner;     // the component's object
    const void* ownerKey = nullptr;
    WaitKind wait = WaitKind::None;
    double until = 0;       // game time for Seconds
    uint64_t waitFrame = 0; // frame in which the wait began
    std::weak_ptr<RoutineTask> awaited;
    std::function<bool()> pred;
    bool stopped = false;
    bool done = false;
    bool running = false;
    // Set when control passes to a child or back to its parent: the scheduler
    // resumes the new top, so no routine resumes another from inside itself.
    bool transfer = false;
    std::exception_ptr error;
    Scheduler* scheduler = nullptr;
};

// Runs routines in the frame's order. Owned by the world.
class Scheduler {
  public:
    // Small slack for comparing accumulated game time, so a wait of a whole
    // number of fixed frames ends on that frame and not one later.
    static constexpr double kTimeSlack = 1e-5;

    RoutineHandle start(Routine r, const void* ownerKey, LifeWatch owner);
    void setClock(double gameTime, uint64_t frame) {
        time_ = gameTime;
        frame_ = frame;
    }
    double time() const { return time_; }
    uint64_t frame() const { return frame_; }
    void resumeDue();        // after Update
    void resumeEndOfFrame(); // after drawing
    void stopOwnedBy(const void* ownerKey);
    void stopAll();
    size_t count() const; // routines still running

  private:
    friend struct RoutineHandle;
    void run(const std::shared_ptr<RoutineTask>& t);
    void sweep();
    std::vector<std::shared_ptr<RoutineTask>> tasks_;
    double time_ = 0;
    uint64_t frame_ = 0;
};

namespace detail {
struct WaitAwaiter {
    RoutineTask* task;
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<>) noexcept {}
    void await_resume() const noexcept {}
};
struct ChildAwaiter {
    Routine child;
    bool await_ready() const noexcept { return !child.valid(); }
    void await_suspend(Routine::Handle parent) noexcept {
        auto& cp = child.handle().promise();
        cp.task = parent.promise().task;
        cp.parent = parent;
        cp.task->top = child.handle();
        cp.task->transfer = true;
    }
    void await_resume() const noexcept {}
};
void SetWait(RoutineTask* t, WaitKind k);
} // namespace detail

inline auto Routine::promise_type::await_transform(NextFrame) noexcept {
    detail::SetWait(task, WaitKind::NextFrame);
    return detail::WaitAwaiter{task};
}
inline auto Routine::promise_type::await_transform(Seconds s) noexcept {
    detail::SetWait(task, WaitKind::Seconds);
    task->until = task->scheduler->time() + static_cast<double>(s.seconds);
    return detail::WaitAwaiter{task};
}
inline auto Routine::promise_type::await_transform(EndOfFrame) noexcept {
    detail::SetWait(task, WaitKind::EndOfFrame);
    return detail::WaitAwaiter{task};
}
inline auto Routine::promise_type::await_transform(WaitUntil w) noexcept {
    detail::SetWait(task, WaitKind::Until);
    task->pred = std::move(w.pred);
    return detail::WaitAwaiter{task};
}
inline auto Routine::promise_type::await_transform(Routine&& child) noexcept {
    return detail::ChildAwaiter{std::move(child)};
}
inline auto Routine::promise_type::await_transform(const RoutineHandle& h) noexcept {
    detail::SetWait(task, WaitKind::Task);
    task->awaited = h.task;
    return detail::WaitAwaiter{task};
}

} // namespace engine
