#pragma once
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

namespace engine {

struct Contact; // physics.h
struct Collision;

// Base of every behaviour. All steps are optional; the world calls them in the
// order: Awake (at creation), Start (before the object's first frame), Update,
// contact steps (in the physics step), OnApplicationPause, OnApplicationQuit,
// OnDestroy (when the object is removed).
class Component {
  public:
    virtual ~Component() = default;

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnTriggerEnter2D(const Collision&) {}
    virtual void OnCollisionEnter2D(const Collision&) {}
    virtual void OnCollisionStay2D(const Collision&) {}
    virtual void OnCollisionExit2D(const Collision&) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnDestroy() {}

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const { return owner_->transform(); }
    bool enabled = true;
    bool isActiveAndEnabled() const { return enabled && owner_->activeInHierarchy(); }

    // Routines belong to this component: they stop when its object is
    // destroyed or its scene unloads.
    RoutineHandle StartCoroutine(Routine r);
    void StopCoroutine(RoutineHandle& h) { h.Stop(); }
    void StopAllCoroutines();

  private:
    friend class GameObject;
    friend class World;
    GameObject* owner_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
};

template <class T> Handle<T> HandleTo(T* c) {
    if (!c) return {};
    return Handle<T>(c, c->gameObject().watch());
}

} // namespace engine
