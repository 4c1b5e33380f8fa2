#include "game/core/FunctionLibrary.h"

#include <algorithm>

#include "engine/core/World.h"

using namespace engine;

Routine FunctionLibrary::CallWithDelay(myDelegate del, float delay) {
    co_await Seconds{delay};
    del();
}

Routine FunctionLibrary::MoveElementBy(Transform& element, Vec2 ammount, float time) {
    float i = 0;
    const float rate = 1.0f / time;
    const Vec3 start = element.position();
    const Vec3 end{start.x + ammount.x, start.y + ammount.y, start.z};
    while (i < 1) {
        i += engine::deltaTime() * rate;
        Vec3 p = Lerp(start, end, std::min(i, 1.0f));
        element.setLocalPosition({p.x, p.y, 0});
        element.setLocalEulerAngles({0, 0, 0});
        co_await NextFrame{};
    }
}
