// The physics module: what it keeps of the world's bodies and colliders as
// they come and go.

#include "engine/physics/Physics2D.h"

#include <box2d/box2d.h>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2DImpl.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

using namespace physics_detail;

Physics2D::Impl::Impl() {
    world.SetContactListener(this);
    world.SetAllowSleeping(false);
}

void Physics2D::Impl::add(Component& c) {
    synced = false;
    if (auto* col = dynamic_cast<Collider2D*>(&c)) {
        if (colliderOf.count(col)) return;
        auto r = std::make_unique<ColliderRec>();
        r->comp = col;
        r->box = dynamic_cast<const BoxCollider2D*>(col);
        r->polygon = dynamic_cast<const PolygonCollider2D*>(col);
        r->serial = nextSerial++;
        colliderOf[col] = r.get();
        colliders.push_back(std::move(r));
    } else if (auto* rb = dynamic_cast<Rigidbody2D*>(&c)) {
        if (std::find(rigidbodies.begin(), rigidbodies.end(), rb) != rigidbodies.end()) return;
        rigidbodies.push_back(rb);
        structureDirty = true;
    }
}

void Physics2D::Impl::remove(Component& c) {
    synced = false;
    if (auto* col = dynamic_cast<Collider2D*>(&c)) {
        auto it = colliderOf.find(col);
        if (it == colliderOf.end()) return;
        ColliderRec* r = it->second;
        BodyRec* b = r->body;
        drop(*r);
        colliderOf.erase(it);
        colliders.erase(
            std::find_if(colliders.begin(), colliders.end(), [r](auto& p) { return p.get() == r; }));
        if (b) releaseIfUnused(*b);
    } else if (auto* rb = dynamic_cast<Rigidbody2D*>(&c)) {
        rigidbodies.erase(std::remove(rigidbodies.begin(), rigidbodies.end(), rb), rigidbodies.end());
        structureDirty = true;
        auto it = bodyOf.find(&rb->gameObject());
        if (it != bodyOf.end() && it->second->rb == rb) {
            it->second->rb = nullptr;
            releaseIfUnused(*it->second);
        }
    }
}

void Physics2D::Impl::adopt(World& w) {
    adopted = true;
    for (auto& o : w.objects())
        for (auto& c : o->components())
            add(*c);
}

auto Physics2D::Impl::bodyRecFor(GameObject& o) -> BodyRec& {
    auto it = bodyOf.find(&o);
    if (it != bodyOf.end()) return *it->second;
    auto b = std::make_unique<BodyRec>();
    b->obj = &o;
    b->life = o.watch();
    b->rb = o.GetComponent<Rigidbody2D>();
    BodyRec& ref = *b;
    bodyOf[&o] = &ref;
    bodies.push_back(std::move(b));
    return ref;
}

void Physics2D::Impl::destroyBody(BodyRec& b) {
    if (!b.body) return;
    world.DestroyBody(b.body); // ends its contacts through the listener
    b.body = nullptr;
}

void Physics2D::Impl::releaseIfUnused(BodyRec& b) {
    if (b.colliders > 0 || b.rb) return;
    destroyBody(b);
    BodyRec* p = &b;
    bodyOf.erase(b.obj);
    bodies.erase(std::find_if(bodies.begin(), bodies.end(), [p](auto& q) { return q.get() == p; }));
}

GameObject& Physics2D::Impl::OwnerOf(Collider2D& c) {
    for (Transform* t = &c.transform(); t; t = t->parent())
        if (t->gameObject().GetComponent<Rigidbody2D>()) return t->gameObject();
    return c.gameObject();
}

Physics2D::Physics2D() : impl_(std::make_unique<Impl>()) {}
Physics2D::~Physics2D() = default;

void Physics2D::fixedStep(World& world, float dt) {
    impl_->fixedStep(world, dt);
}
void Physics2D::componentAdded(Component& c) {
    impl_->add(c);
}
void Physics2D::componentRemoved(Component& c) {
    impl_->remove(c);
}
void Physics2D::activationChanged(GameObject&) {
    // Only flags the change; the work waits for the next step or query, so switching many objects
    // costs one sync.
    impl_->structureDirty = true;
    impl_->synced = false;
}

int Physics2D::bodyCount() const {
    int n = 0;
    for (auto& b : impl_->bodies)
        if (b->body) ++n;
    return n;
}
int Physics2D::steps() const {
    return impl_->step;
}

// Collider2D itself is not in the list, as it is abstract and no object can be made of it.
void RegisterPhysicsComponents() {
    RegisterComponent<Rigidbody2D>("Rigidbody2D");
    RegisterComponent<BoxCollider2D>("BoxCollider2D");
    RegisterComponent<CircleCollider2D>("CircleCollider2D");
    RegisterComponent<PolygonCollider2D>("PolygonCollider2D");
}

} // namespace engine

// Box2D times every step and every island of it for a profile we never read;
// its clock (two gettimeofday calls a timer) was a tenth of a headless frame.
// These stand in for the library's own timer: it calls it through the dynamic
// linker, which takes the program's definitions first. b2World::GetProfile
// reads zero then. They stay in this file, which every program with physics
// links: in one of their own the archive would leave them out.
b2Timer::b2Timer() {}

void b2Timer::Reset() {}

float b2Timer::GetMilliseconds() const {
    return 0.0f;
}
