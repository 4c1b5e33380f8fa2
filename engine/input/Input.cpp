/*
 * Gathers input between frames and turns it into the state that one frame reads. Pointer events
 * and focus presses wait in queue_ in their order, while each source slot holds a standing set of
 * touches and a tilt until it is replaced or cleared. beginFrame() takes events off the queue,
 * adds the sources, hands the frame to hook_ if there is one and passes it to apply(). There
 * events_, touches_ and the rest are worked out, with held_ carrying pressed pointers from one
 * frame to the next.
 */
#include "engine/input/Input.h"

#include <algorithm>

namespace engine {

namespace {
// Far more than any hand makes in a frame; a flood beyond it is dropped.
constexpr size_t kMaxQueued = 4096;
// Source touches are numbered apart from pointers.
constexpr int kSourceTouchIds = 10000;
} // namespace

// Touch phases are left out, because apply() derives them afresh each frame.
bool operator==(const Input::Source& a, const Input::Source& b) {
    if (a.touches.size() != b.touches.size() || !(a.acceleration == b.acceleration)) return false;
    for (size_t i = 0; i < a.touches.size(); ++i)
        if (a.touches[i].fingerId != b.touches[i].fingerId ||
            !(a.touches[i].position == b.touches[i].position))
            return false;
    return true;
}

bool operator==(const Input::Frame& a, const Input::Frame& b) {
    if (a.events != b.events || a.touches.size() != b.touches.size()) return false;
    for (size_t i = 0; i < a.touches.size(); ++i)
        if (a.touches[i].fingerId != b.touches[i].fingerId ||
            !(a.touches[i].position == b.touches[i].position))
            return false;
    return a.acceleration == b.acceleration;
}

void Input::pointerDown(int pointer, Vec2 at) {
    if (queue_.size() < kMaxQueued) queue_.push_back({InputEvent::Kind::Down, pointer, at, NavKey::Submit});
}

void Input::pointerMove(int pointer, Vec2 at) {
    // Only where a pointer ended up between two of its other events matters.
    if (!queue_.empty() && queue_.back().kind == InputEvent::Kind::Move && queue_.back().pointer == pointer) {
        queue_.back().position = at;
        return;
    }
    if (queue_.size() < kMaxQueued) queue_.push_back({InputEvent::Kind::Move, pointer, at, NavKey::Submit});
}

void Input::pointerUp(int pointer, Vec2 at) {
    if (queue_.size() < kMaxQueued) queue_.push_back({InputEvent::Kind::Up, pointer, at, NavKey::Submit});
}

void Input::pressNav(NavKey k) {
    if (queue_.size() < kMaxQueued) queue_.push_back({InputEvent::Kind::Nav, 0, {}, k});
}

void Input::setSource(int slot, const Source& s) {
    // The slot is not checked and must lie from 0 to kSlots - 1.
    sources_[slot] = s;
}

void Input::clearSource(int slot) {
    sources_[slot] = Source{};
}

void Input::releasePointers() {
    // Focus presses stay queued. With held_ emptied too, apply() ignores a late move or lift until
    // the pointer goes down again, and no Up is reported.
    std::erase_if(queue_, [](const InputEvent& e) { return e.kind != InputEvent::Kind::Nav; });
    held_.clear();
}

void Input::clearAll() {
    for (int i = 0; i < kSlots; ++i)
        clearSource(i);
    queue_.clear();
    held_.clear();
}

void Input::beginFrame(World&) {
    Frame f;
    size_t n = std::min(queue_.size(), static_cast<size_t>(kMaxEventsPerFrame));
    f.events.assign(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
    // Events past the limit stay in the queue, in order, for the next frame.
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
    for (int s = 0; s < kSlots; ++s) {
        for (Touch t : sources_[s].touches) {
            if (f.touches.size() >= static_cast<size_t>(kMaxTouches)) break;
            // Keeps sources from sharing an id: finger 2 of slot 1 becomes 11002. This needs
            // source ids from 0 to 999.
            t.fingerId += kSourceTouchIds + s * 1000;
            f.touches.push_back(t);
        }
        // Tilts add up, even from a slot whose touches were cut short by the limit.
        f.acceleration = f.acceleration + sources_[s].acceleration;
    }
    if (hook_) hook_(f);
    apply(f);
}

// Linear in the frame's events and touches: every search is among the few held.
void Input::apply(Frame& f) {
    if (f.events.size() > static_cast<size_t>(kMaxEventsPerFrame)) f.events.resize(kMaxEventsPerFrame);
    if (f.touches.size() > static_cast<size_t>(kMaxTouches)) f.touches.resize(kMaxTouches);

    for (Held& h : held_)
        h.fresh = false;
    events_.clear();
    navMask_ = 0;
    std::vector<Touch> taps;
    auto find = [this](int p) {
        return std::find_if(held_.begin(), held_.end(), [p](const Held& h) { return h.pointer == p; });
    };
    for (const InputEvent& e : f.events) {
        using K = InputEvent::Kind;
        if (e.kind == K::Nav) {
            navMask_ |= 1u << static_cast<int>(e.key);
            events_.push_back(e);
            continue;
        }
        auto h = find(e.pointer);
        if (e.kind == K::Down) {
            if (h != held_.end()) {
                h->at = e.position; // a second press without a release: it moved
                events_.push_back({K::Move, e.pointer, e.position, e.key});
            } else if (held_.size() < static_cast<size_t>(kMaxTouches)) {
                held_.push_back({e.pointer, e.position, true});
                events_.push_back(e);
            } else {
                continue;
            }
        } else {
            if (h == held_.end()) continue; // never went down (or past the cap)
            if (e.kind == K::Move) {
                h->at = e.position;
            } else {
                // Pressed and lifted within one frame, the pointer would be gone from held_ before
                // touches_ is built, so it is listed once as Ended. One held from an earlier frame
                // just leaves touches_, and its Up stands in events_.
                if (h->fresh) taps.push_back({e.pointer, e.position, TouchPhase::Ended});
                held_.erase(h);
            }
            events_.push_back(e);
        }
        pointer_ = e.position;
    }

    touches_.clear();
    for (const Held& h : held_)
        touches_.push_back({h.pointer, h.at, h.fresh ? TouchPhase::Began : TouchPhase::Moved});
    for (const Touch& t : taps)
        touches_.push_back(t);
    std::vector<int> ids;
    for (Touch t : f.touches) {
        // Pointers and taps come first, so source touches are the ones cut at the limit.
        if (touches_.size() >= static_cast<size_t>(kMaxTouches)) break;
        bool was = std::find(heldSourceTouches_.begin(), heldSourceTouches_.end(), t.fingerId) !=
                   heldSourceTouches_.end();
        t.phase = was ? TouchPhase::Moved : TouchPhase::Began;
        ids.push_back(t.fingerId);
        touches_.push_back(t);
    }
    heldSourceTouches_ = std::move(ids);
    acceleration_ = f.acceleration;
    // f gives up its contents here, so nothing below may read it. raw_ keeps the frame even while
    // input is captured.
    raw_ = std::move(f);
    // Capture hides the results but not the tracking: held_ and heldSourceTouches_ are already up
    // to date, so a finger that stays down reads as Moved, not Began, once capture ends.
    if (captured_) {
        events_.clear();
        touches_.clear();
        acceleration_ = {};
        navMask_ = 0;
    }
}

} // namespace engine
