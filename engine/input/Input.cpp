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
    for (int i = 0; i < kSlots; ++i) clearSource(i);
}

void Input::beginFrame(World&) {
    std::vector<Touch> now;
    Vec3 acc{};
    bool down = false;
    Vec2 where = pointer_;
    for (int s = 0; s < kSlots; ++s) {
        if (!used_[s]) continue;
        const Source& src = sources_[s];
        for (Touch t : src.touches) {
            t.fingerId += s * 1000; // keep ids of different sources apart
            now.push_back(t);
        }
        acc = acc + src.acceleration;
        if (src.pointerDown && !down) {
            down = true;
            where = src.pointer;
        }
    }
    std::vector<int> ids;
    for (Touch& t : now) {
        bool was = std::find(held_.begin(), held_.end(), t.fingerId) != held_.end();
        t.phase = was ? TouchPhase::Moved : TouchPhase::Began;
        ids.push_back(t.fingerId);
    }
    held_ = std::move(ids);
    touches_ = std::move(now);
    acceleration_ = acc;
    pointerPressed_ = down && !pointerWasDown_;
    pointerReleased_ = !down && pointerWasDown_;
    pointerWasDown_ = down;
    pointer_ = where;
    for (int k = 0; k < static_cast<int>(NavKey::Count); ++k) {
        navPressed_[k] = pendingNav_[k];
        pendingNav_[k] = false;
    }
}

} // namespace engine
