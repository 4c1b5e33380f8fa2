/*
 * Turns accumulated game time into an index into frames and writes that name to the object's
 * SpriteRenderer, if it has one. Start rewinds through Play, and Update touches the sprite only
 * when the index changes.
 */
#include "engine/render/SpriteAnimation.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

void SpriteAnimation::Describe(Fields<SpriteAnimation>& f) {
    f("frames", &SpriteAnimation::frames)("fps", &SpriteAnimation::fps)("loop", &SpriteAnimation::loop)(
        "destroyOnEnd", &SpriteAnimation::destroyOnEnd);
}

void SpriteAnimation::Play() {
    elapsed_ = 0;
    index_ = 0;
    finished_ = false;
    show();
}

void SpriteAnimation::Start() {
    Play();
}

void SpriteAnimation::Update() {
    if (finished_ || frames.empty() || fps <= 0) return;
    elapsed_ += gameObject().world().time().deltaTime;
    auto n = static_cast<int>(frames.size());
    int i = static_cast<int>(std::floor(elapsed_ * fps));
    if (i >= n) {
        if (loop) {
            i %= n;
            // Drops whole loops but keeps the remainder: 4 frames at 8 fps last 0.5 s, so 0.6
            // becomes 0.1, still frame 0.
            elapsed_ = std::fmod(elapsed_, static_cast<float>(n) / fps);
        } else {
            i = n - 1;
            // Stops further updates until Play clears it.
            finished_ = true;
        }
    }
    if (i != index_) {
        index_ = i;
        show();
    }
    if (finished_ && destroyOnEnd) Destroy(&gameObject());
}

void SpriteAnimation::show() {
    if (frames.empty()) return;
    if (auto* r = gameObject().GetComponent<SpriteRenderer>())
        r->sprite = frames[static_cast<size_t>(index_)];
}

} // namespace engine
