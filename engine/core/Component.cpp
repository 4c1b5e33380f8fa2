/*
 * Starts and stops coroutines through the world's scheduler, tying each to its component and
 * object's life.
 */
#include "engine/core/Component.h"

#include "engine/core/World.h"

namespace engine {

RoutineHandle Component::StartCoroutine(Routine r) {
    return owner_->world().scheduler().start(std::move(r), this, owner_->watch());
}

void Component::StopAllCoroutines() {
    owner_->world().scheduler().stopOwnedBy(this);
}

} // namespace engine
