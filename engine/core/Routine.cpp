/*
 * Drives coroutines across frames. start() wraps a routine in a shared task and runs its first
 * step; each await then records in the task what it waits for, and the two resume passes run the
 * tasks whose wait is met. Nested routines share one task and hand control over by changing top
 * and setting transfer, which the loop in run() follows. Both passes compare against the clock, so
 * setClock has to come before them in a frame.
 */
#include "engine/core/Routine.h"

#include <algorithm>

namespace engine {

namespace detail {
// Clears what the last wait left behind, so the awaiters must fill in pred, awaited or until after
// this call.
void SetWait(RoutineTask* t, WaitKind k) {
    t->wait = k;
    t->waitFrame = t->scheduler->frame();
    t->pred = nullptr;
    t->awaited.reset();
}
} // namespace detail

void Routine::promise_type::FinalAwaiter::await_suspend(coro::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    // An error in a nested routine does not resume its parent: the whole task ends and run()
    // rethrows it.
    if (p.parent && !p.task->error) {
        // The awaiting routine goes on in this same step; its awaiter owns
        // this frame and frees it when the co_await expression ends.
        p.task->top = p.parent;
        p.task->transfer = true;
        return;
    }
    p.task->done = true;
    p.task->top = {};
}

void Routine::promise_type::unhandled_exception() {
    task->error = std::current_exception();
    task->done = true;
}

void RoutineHandle::Stop() {
    auto t = task.lock();
    if (!t || t->done) return;
    t->stopped = true;
    // A routine stopping itself is freed once it has suspended.
    if (!t->running) {
        t->done = true;
        // Freeing the root frees the nested frames too, since each waiting frame holds its child
        // inside the awaiter.
        t->root = Routine();
        t->top = {};
    }
}

bool RoutineHandle::running() const {
    auto t = task.lock();
    return t && !t->done && !t->stopped;
}

RoutineHandle Scheduler::start(Routine r, const void* ownerKey, LifeWatch owner) {
    auto t = std::make_shared<RoutineTask>();
    if (!r.valid()) {
        t->done = true;
        return {t};
    }
    t->root = std::move(r);
    t->top = t->root.handle();
    t->top.promise().task = t.get();
    t->ownerKey = ownerKey;
    t->owner = std::move(owner);
    t->scheduler = this;
    tasks_.push_back(t);
    // The first step runs now, in the frame that starts the routine.
    run(t);
    return {t};
}

void Scheduler::run(const std::shared_ptr<RoutineTask>& t) {
    t->wait = WaitKind::None;
    t->running = true;
    do {
        t->transfer = false;
        t->top.resume();
    } while (t->transfer && t->top);
    t->running = false;
    if (t->stopped || t->done) {
        t->done = true;
        t->root = Routine();
        t->top = {};
    }
    // Thrown only after the frames are freed and the task is marked done, because the throw leaves
    // the calling pass at once; a later sweep drops the task.
    if (t->error) {
        auto e = t->error;
        t->error = nullptr;
        std::rethrow_exception(e);
    }
}

void Scheduler::resumeDue() {
    // Routines started during this pass already ran their first step.
    size_t n = tasks_.size();
    for (size_t i = 0; i < n; ++i) {
        // The copy keeps the task alive, and indexing stays valid when a resumed routine starts
        // another and tasks_ reallocates.
        auto t = tasks_[i];
        if (t->done || t->stopped) continue;
        if (t->owner.expired()) {
            t->done = true;
            t->root = Routine();
            continue;
        }
        bool due = false;
        switch (t->wait) {
        case WaitKind::NextFrame:
            due = frame_ > t->waitFrame;
            break;
        case WaitKind::Seconds:
            // With a wait of 0.5 begun at 2.0, until is 2.5; a summed clock of 2.499995 plus the
            // slack gives 2.500005, so the wait ends here.
            due = frame_ > t->waitFrame && time_ + kTimeSlack >= t->until;
            break;
        case WaitKind::Task: {
            auto a = t->awaited.lock();
            // There is no frame check, so a waiter can go on in the same pass in which the awaited
            // task ended. An expired task counts as ended.
            due = !a || a->done || a->stopped;
            break;
        }
        case WaitKind::Until:
            due = frame_ > t->waitFrame && (!t->pred || t->pred());
            break;
        default:
            break;
        }
        if (due) run(t);
    }
    sweep();
}

void Scheduler::resumeEndOfFrame() {
    size_t n = tasks_.size();
    for (size_t i = 0; i < n; ++i) {
        auto t = tasks_[i];
        // A wait begun earlier in this same frame is already due, unlike one for NextFrame.
        if (t->done || t->stopped || t->wait != WaitKind::EndOfFrame || t->waitFrame > frame_) continue;
        if (t->owner.expired()) {
            t->done = true;
            t->root = Routine();
            continue;
        }
        run(t);
    }
    sweep();
}

void Scheduler::stopOwnedBy(const void* ownerKey) {
    for (auto& t : tasks_)
        if (t->ownerKey == ownerKey) RoutineHandle{t}.Stop();
}

void Scheduler::stopAll() {
    for (auto& t : tasks_)
        RoutineHandle{t}.Stop();
    sweep();
}

size_t Scheduler::count() const {
    return static_cast<size_t>(
        std::count_if(tasks_.begin(), tasks_.end(), [](const auto& t) { return !t->done; }));
}

void Scheduler::sweep() {
    tasks_.erase(
        std::remove_if(tasks_.begin(), tasks_.end(), [](const auto& t) { return t->done && !t->running; }),
        tasks_.end());
}

} // namespace engine
