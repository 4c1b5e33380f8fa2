/*
 * Coroutines that wait for a delay or spread a movement over time.
 */
#include "game/core/FunctionLibrary.h"

#include <algorithm>

#include "engine/core/Tween.h"
#include "engine/core/World.h"

using namespace engine;

Routine FunctionLibrary::CallWithDelay(myDelegate del, float delay) {
    co_await Seconds{delay};
    del();
}

// The element is held by reference across the waits, so it must outlive the routine. Both end
// points are fixed once, before the movement begins.
Routine FunctionLibrary::MoveElementBy(Transform& element, Vec2 ammount, float time) {
    const Vec3 start = element.position();
    const Vec3 end{start.x + ammount.x, start.y + ammount.y, start.z};
    co_await Over(time, [&](float k) {
        Vec3 p = Lerp(start, end, k);
        element.setLocalPosition({p.x, p.y, 0});
        element.setLocalEulerAngles({0, 0, 0});
    });
}
