/*
 * Stores placement relative to the parent and works out world values on request by walking up the
 * parents, so no world value can go stale. World setters convert to local ones through the parent,
 * and each change ends in touch(), which moves the counters that others compare.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine {

// Descendants are included because their world placement moves too. A parent with two childless
// children adds 3 to changes_.
void Transform::touch() {
    ++version_;
    ++changes_;
    for (Transform* c : children_)
        c->touch();
}

void Transform::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    touch();
}
void Transform::setLocalEulerAngles(Vec3 e) {
    localEuler_ = e;
    touch();
}
void Transform::setLocalScale(Vec3 s) {
    localScale_ = s;
    touch();
}

// Each level scales, turns about z, then shifts, from this transform up to the root. With scale 2,
// angle 90 and position (5, 0), the point (1, 0) becomes (2, 0), (0, 2), then (5, 2).
Vec3 Transform::transformPoint(Vec3 p) const {
    const Transform* t = this;
    while (t) {
        float sx = p.x * t->localScale_.x, sy = p.y * t->localScale_.y;
        float a = t->localEuler_.z * kDegToRad;
        float c = std::cos(a), s = std::sin(a);
        p = {sx * c - sy * s + t->localPosition_.x, sx * s + sy * c + t->localPosition_.y,
             p.z * t->localScale_.z + t->localPosition_.z};
        t = t->parent_;
    }
    return p;
}

Vec3 Transform::inverseTransformPoint(Vec3 w) const {
    std::vector<const Transform*> chain;
    for (const Transform* t = this; t; t = t->parent_)
        chain.push_back(t);
    // Undoes transformPoint, so both orders are reversed: root first, and at each level shift,
    // turn, then scale.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Transform* t = *it;
        Vec3 d = w - t->localPosition_;
        float a = -t->localEuler_.z * kDegToRad;
        float c = std::cos(a), s = std::sin(a);
        float rx = d.x * c - d.y * s, ry = d.x * s + d.y * c;
        // A zero scale has no inverse; dividing by 1 keeps the result free of infinities and NaN.
        auto safe = [](float v) { return v == 0 ? 1.0f : v; };
        w = {rx / safe(t->localScale_.x), ry / safe(t->localScale_.y), d.z / safe(t->localScale_.z)};
    }
    return w;
}

Vec3 Transform::position() const {
    if (!parent_) return localPosition_;
    return parent_->transformPoint(localPosition_);
}

void Transform::setPosition(Vec3 world) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(world) : world;
    touch();
}

Vec3 Transform::eulerAngles() const {
    Vec3 e = localEuler_;
    for (Transform* p = parent_; p; p = p->parent_)
        e.z += p->localEuler_.z;
    return e;
}

void Transform::setEulerAngles(Vec3 world) {
    // With the parent at 30 degrees, a world angle of 90 is stored as 60.
    float parentZ = parent_ ? parent_->eulerAngles().z : 0.0f;
    localEuler_ = {world.x, world.y, world.z - parentZ};
    touch();
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (Transform* p = parent_; p; p = p->parent_)
        s = {s.x * p->localScale_.x, s.y * p->localScale_.y, s.z * p->localScale_.z};
    return s;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // Read before relinking, since both go through parent_. World scale is not kept: localScale_
    // stays as it is under the new parent.
    Vec3 wp = position();
    Vec3 we = eulerAngles();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        setPosition(wp);
        setEulerAngles(we);
    } else {
        touch();
    }
    owner_.onParentChanged();
}

Transform* Transform::find(std::string_view name) const {
    for (Transform* c : children_)
        if (c->owner_.name() == name) return c;
    return nullptr;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return t;
}

void Transform::translateSelf(Vec3 d) {
    // The world angle is used because translate moves in world space: at 90 degrees, (1, 0)
    // becomes a move of (0, 1). Scale does not stretch the distance.
    const float a = eulerAngles().z * kDegToRad;
    const float c = std::cos(a), s = std::sin(a);
    translate({d.x * c - d.y * s, d.x * s + d.y * c, d.z});
}

} // namespace engine
