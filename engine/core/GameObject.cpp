/*
 * Attaches components and spreads activation changes down the object tree. An object is active in
 * the hierarchy when it and all its ancestors have their own flag set.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Component.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"

namespace engine {

GameObject::GameObject(World& world, std::string name)
    : world_(world), name_(std::move(name)), transform_(*this), life_(std::make_shared<const char>(0)) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->gameObject().active_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (active_ == active) return;
    // Compared with the state after the change: under an inactive parent the flag flips but the
    // effective state stays false, so the world is not told.
    bool before = activeInHierarchy();
    active_ = active;
    if (TraceOpen()) Trace(active ? "show" : "hide", {{"object", name_}});
    if (before != activeInHierarchy()) activationChanged();
}

void GameObject::activationChanged() {
    world_.objectActivated(*this);
    // A child switched off itself was inactive before and still is, along with everything below
    // it.
    for (Transform* c : transform_.children())
        if (c->gameObject().active_) c->gameObject().activationChanged();
}

void GameObject::onParentChanged() {
    // Activation may follow the new parent.
    world_.objectActivated(*this);
}

void GameObject::attach(std::unique_ptr<Component> c) {
    c->owner_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    world_.componentAttached(ref);
}

} // namespace engine
