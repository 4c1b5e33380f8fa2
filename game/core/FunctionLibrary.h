#pragma once
#include <functional>

#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"

// Timed helpers. Each returns a routine that the caller starts on one of its
// own components, so it stops with that component's object.
struct FunctionLibrary {
    using myDelegate = std::function<void()>;

    static engine::Routine CallWithDelay(myDelegate del, float delay);
    // Slides `element` by `ammount` over `time` seconds of game time, holding
    // its rotation at zero; lands exactly on the end point.
    static engine::Routine MoveElementBy(engine::Transform& element, engine::Vec2 ammount, float time);

    FunctionLibrary() = delete;
};
