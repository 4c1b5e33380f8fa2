#pragma once
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Module.h"

namespace engine {

class Collider2D;
class GameObject;

// Which colliders a query may report.
struct QueryFilter {
    bool includeTriggers = true;
    const GameObject* ignore = nullptr; // this object and its children are skipped
};

struct RaycastHit {
    Collider2D* collider = nullptr;
    Vec2 point;
    Vec2 normal;
    float distance = 0;
    explicit operator bool() const { return collider != nullptr; }
};

// The 2D physics of a world: one body per object that carries a Rigidbody2D
// (its colliders and those of its children join it) or, without one, per
// object with colliders. No gravity; fixed steps of the world's fixed time.
//
// Transforms that game code writes move bodies before the next step; dynamic
// bodies write their pose back after it. Contacts are reported between any two
// colliders whatever their body types, so objects moved by code still see each
// other; solid response happens only where a dynamic body takes part.
//
// Events collected during a step are delivered after it to every component of
// each side's object (and of its rigidbody's object): OnTriggerEnter2D when
// either collider is a trigger, otherwise OnCollisionEnter2D, Stay2D (every
// further step while touching) and Exit2D (on separation, or when a collider is
// switched off or destroyed).
//
// Add it to the world with addModule before objects are made, and let it
// outlive the world (declare it first).
class Physics2D : public Module {
  public:
    Physics2D();
    ~Physics2D() override;
    Physics2D(const Physics2D&) = delete;
    Physics2D& operator=(const Physics2D&) = delete;

    void fixedStep(World& world, float dt) override;
    void componentAdded(Component& c) override;
    void componentRemoved(Component& c) override;
    void activationChanged(GameObject& o) override;

    // Queries see the colliders as they are now, including moves made by game
    // code since the last step. To do so they bring Box2D's bodies up to date
    // between steps, which can change the order in which the next step meets
    // its contacts and so a run's last bits: a run replayed from its input
    // alone must make the same queries at the same moments.
    Collider2D* OverlapPoint(Vec2 point, const QueryFilter& filter = {});
    std::vector<Collider2D*> OverlapBox(Vec2 center, Vec2 size, float angleDegrees = 0,
                                        const QueryFilter& filter = {});
    // Whether OverlapBox with this box would report this collider: cheaper
    // than a query when a few colliders a query found are tested against many
    // boxes. Moves since then count; writes to collider fields since the last
    // query are seen at the next query or step.
    bool Overlaps(const Collider2D& collider, Vec2 center, Vec2 size, float angleDegrees = 0);
    // The first collider along the ray; a ray starting inside a collider does
    // not hit that collider.
    RaycastHit Raycast(Vec2 origin, Vec2 direction, float distance, const QueryFilter& filter = {});

    int bodyCount() const;
    int steps() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Makes the physics components known to the scene and template loader.
void RegisterPhysicsComponents();

} // namespace engine
