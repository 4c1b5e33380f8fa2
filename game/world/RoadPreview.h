#pragma once

namespace engine {
class GameObject;
}

// On a view taller than the reference, the spawner places each road object
// higher by the view's lift, at the taller view's top edge. Until it has come
// down that far it is only being shown early: it stands on the road, so that
// it comes onto the reference view's road where and when the reference view
// would have placed it, and it leaves other objects alone.
struct RoadPreview {
    float left = 0; // how much further it comes down standing on the road

    bool Active() const { return left > 0; }
    void Drop(float d) { left = left > d ? left - d : 0.0f; }

    // What is left of an object's preview; 0 for anything but road objects.
    static float Left(const engine::GameObject& o);
};
