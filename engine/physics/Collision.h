#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {

class Collider2D;
class Rigidbody2D;

// What a behaviour is told about a contact: the other side seen from its own.
// The other object may already be gone when a contact ends because it was
// destroyed; then its pointers are null and only its tag is left.
struct Collision {
    GameObject* gameObject = nullptr; // the other object
    Handle<GameObject> otherHandle;
    Collider2D* collider = nullptr; // the receiver's own collider
    Collider2D* otherCollider = nullptr;
    Rigidbody2D* otherRigidbody = nullptr;
    std::vector<Vec2> contacts; // world points; empty when a contact ends
    Vec2 normal;                // from the receiver towards the other (solid contacts)
    bool isTrigger = false;
    std::string otherTag;

    const std::string& tag() const { return otherTag; }
    bool CompareTag(std::string_view t) const { return otherTag == t; }
};

} // namespace engine
