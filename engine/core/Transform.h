#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class GameObject;

// Placement of an object. The world is 2D: only the z rotation and the x/y
// scale take part in composing parents; z and the other angles are carried.
class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p);
    Vec3 localEulerAngles() const { return localEuler_; }
    void setLocalEulerAngles(Vec3 e);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);

    Vec3 position() const; // world
    void setPosition(Vec3 world);
    Vec3 eulerAngles() const; // world (z composed through parents)
    void setEulerAngles(Vec3 world);
    Vec3 lossyScale() const;
    void translate(Vec3 d) { setPosition(position() + d); }
    // Along the object's own axes (in 2D only its z angle turns them).
    void translateSelf(Vec3 d);

    Transform* parent() const { return parent_; }
    // Keeps the world placement unless worldPositionStays is false.
    void setParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int i) const { return children_.at(static_cast<size_t>(i)); }
    Transform* find(std::string_view name) const; // direct child by name
    Transform* root();

    // Maps a point of this transform's local space to world space.
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;

    // Bumped on every change of this transform or an ancestor; physics uses it to
    // tell a game-code move from its own write-back.
    unsigned version() const { return version_; }
    // Bumped on every change of any transform: lets physics queries skip their
    // sync while nothing has moved.
    static uint64_t changeCount() { return changes_; }

  private:
    friend class GameObject;
    friend class World;
    void touch();
    GameObject& owner_;
    Vec3 localPosition_{};
    Vec3 localEuler_{};
    Vec3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    unsigned version_ = 0;
    static inline uint64_t changes_ = 0;
};

} // namespace engine
