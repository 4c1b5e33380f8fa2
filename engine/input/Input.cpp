#include "engine/input/Input.h"

#include <algorithm>

namespace engine {

void Input::setSource(int slot, const Source& s) {
    sources_[slot] = s;
    used_[slot] = true;
}

void Input::clearSource(int slot) {
    sources_[slot] = Source{};
    used_[slot] = false;
}

void Input::clearAll() {
    for (int i = 0; i < kSlots; ++i)
        clearSource(i);
}

bool operator==(const Input::Frame& a, const Input::Frame& b) {
    if (a.touches.size() != b.touches.size()) return false;
    for (size_t i = 0; i < a.touches.size(); ++i)
        if (a.touches[i].fingerId != b.touches[i].fingerId ||
            !(a.touches[i].position == b.touches[i].position))
            return false;
    return a.acceleration == b.acceleration && a.pointerDown == b.pointerDown && a.pointer == b.pointer &&
           a.nav == b.nav;
}

void Input::beginFrame(World&) {
    Frame f;
    f.pointer = pointer_;
    int downSlot = -1;
    for (int s = 0; s < kSlots; ++s) {
        if (!used_[s]) continue;
        const Source& src = sources_[s];
        for (Touch t : src.touches) {
            t.fingerId += s * 1000; // keep ids of different sources apart
            f.touches.push_back(t);
        }
        f.acceleration = f.acceleration + src.acceleration;
        if (src.pointerDown && downSlot < 0) {
            f.pointerDown = true;
            f.pointer = src.pointer;
            downSlot = s;
        }
    }
    // A release happens where the pointer that was down let go; otherwise the
    // mouse shows where the pointer rests.
    if (downSlot < 0) {
        int from = pointerSlot_ >= 0 ? pointerSlot_ : static_cast<int>(Mouse);
        if (used_[from]) f.pointer = sources_[from].pointer;
    }
    pointerSlot_ = downSlot;
    for (int k = 0; k < static_cast<int>(NavKey::Count); ++k) {
        if (pendingNav_[k]) f.nav |= static_cast<uint8_t>(1u << k);
        pendingNav_[k] = false;
    }
    if (hook_) hook_(f);

    std::vector<int> ids;
    for (Touch& t : f.touches) {
        bool was = std::find(held_.begin(), held_.end(), t.fingerId) != held_.end();
        t.phase = was ? TouchPhase::Moved : TouchPhase::Began;
        ids.push_back(t.fingerId);
    }
    held_ = std::move(ids);
    touches_ = std::move(f.touches);
    acceleration_ = f.acceleration;
    pointerPressed_ = f.pointerDown && !pointerWasDown_;
    pointerReleased_ = !f.pointerDown && pointerWasDown_;
    pointerWasDown_ = f.pointerDown;
    pointer_ = f.pointer;
    for (int k = 0; k < static_cast<int>(NavKey::Count); ++k)
        navPressed_[k] = (f.nav >> k) & 1u;
}

} // namespace engine
