// Bodies: Box2D's brought up to what the components and transforms say.

#include <box2d/box2d.h>

#include "engine/physics/Physics2DImpl.h"

namespace engine {

using namespace physics_detail;

namespace {

// Bodies that physics must not move are dynamic in Box2D (so that contacts
// between any two bodies are found) but so heavy that a push hardly moves
// them; what little it does is undone after the step.
constexpr float kImmovableMass = 1e6f;

} // namespace

// Does nothing if the body exists. The recorded version makes the syncPose that follows return at
// once, and the mass of -1 matches no real mass, so applySettings sets everything afresh. Box2D
// keeps a raw pointer to the record, so b must not move in memory while the body lives.
void Physics2D::Impl::ensureBody(BodyRec& b) {
    if (b.body) return;
    Pose p = PoseOf(b.obj->transform());
    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    bd.position = p.p;
    bd.angle = p.angle;
    bd.allowSleep = false;
    bd.fixedRotation = true;
    bd.userData.pointer = reinterpret_cast<uintptr_t>(&b);
    b.body = world.CreateBody(&bd);
    b.version = b.obj->transform().version();
    b.mass = -1;
    b.massDirty = true;
    b.type = BodyType::Static;
    // NaN equals no number, so the comparisons in applySettings fail and the component's velocity
    // is written even when it is zero.
    b.velocity = {NAN, NAN}; // applied at the first sync
    b.angularVelocity = NAN;
}

void Physics2D::Impl::applySettings(BodyRec& b) {
    b2Body& body = *b.body;
    BodyType type = b.rb ? b.rb->bodyType : BodyType::Static;
    if (type != b.type) {
        b.type = type;
        b.massDirty = true;
        b.velocity = {NAN, NAN};
        b.angularVelocity = NAN;
    }
    // dynamic() reads b.type, so the type must be brought up to date first.
    bool dyn = b.dynamic();
    bool fixed = !dyn || b.rb->freezeRotation;
    if (body.IsFixedRotation() != fixed) {
        body.SetFixedRotation(fixed);
        b.massDirty = true;
    }
    float mass = dyn ? std::max(b.rb->mass, 1e-4f) : kImmovableMass;
    if (mass != b.mass) b.massDirty = true;
    // Box2D works out mass from fixture density, so the result is rescaled to the wanted mass.
    // Inertia is given about the body's origin: the centre's share comes off, the rest scales, and
    // the share returns at the new mass. With mass 2, centre (1,0), inertia 3 and wanted mass 10,
    // that is (3 - 2) * 5 + 10 = 15.
    if (b.massDirty) {
        body.ResetMassData();
        b2MassData md;
        body.GetMassData(&md);
        float cc = b2Dot(md.center, md.center);
        float ratio = md.mass > 0 ? mass / md.mass : 1;
        md.I = (md.I - md.mass * cc) * ratio + mass * cc;
        md.mass = mass;
        body.SetMassData(&md);
        b.mass = mass;
        b.massDirty = false;
    }
    body.SetLinearDamping(dyn ? b.rb->drag : 0);
    body.SetAngularDamping(dyn ? b.rb->angularDrag : 0);
    if (type == BodyType::Static) {
        body.SetLinearVelocity({0, 0});
        // A kinematic velocity is written at every sync, since the body is dynamic to Box2D and
        // contacts could alter it. A dynamic one is written only when the component differs from
        // the last recorded value.
        body.SetAngularVelocity(0);
    } else if (type == BodyType::Kinematic || !(b.rb->velocity == b.velocity)) {
        body.SetLinearVelocity({b.rb->velocity.x, b.rb->velocity.y});
        b.velocity = b.rb->velocity;
    }
    if (dyn && fixed) {
        body.SetAngularVelocity(0);
        b.angularVelocity = b.rb->angularVelocity = 0;
    } else if (type == BodyType::Kinematic || (dyn && b.rb->angularVelocity != b.angularVelocity)) {
        body.SetAngularVelocity(b.rb->angularVelocity * kDegToRad);
        b.angularVelocity = b.rb->angularVelocity;
    }
}

void Physics2D::Impl::syncPose(BodyRec& b) {
    const Transform& t = b.obj->transform();
    if (t.version() == b.version) return;
    b.version = t.version();
    Pose p = PoseOf(t);
    // Setting an equal pose would only make Box2D refresh its bounds and look for new contacts.
    if (!(p == PoseOf(*b.body))) b.body->SetTransform(p.p, p.angle);
}

void Physics2D::Impl::sync() {
    ++poseEpoch;
    synced = true;
    syncedChanges = Transform::changeCount();
    // Rigidbodies are linked first; a collider whose owner has changed is then dropped, and the
    // loop below builds it on its new body.
    if (structureDirty) {
        structureDirty = false;
        for (Rigidbody2D* rb : rigidbodies)
            bodyRecFor(rb->gameObject()).rb = rb;
        for (auto& r : colliders)
            if (r->built && &OwnerOf(*r->comp) != r->body->obj) drop(*r);
    }
    for (auto& rp : colliders) {
        ColliderRec& r = *rp;
        Collider2D& c = *r.comp;
        r.seenEnabled = c.enabled;
        bool live = c.enabled && c.gameObject().activeInHierarchy();
        if (!live) {
            drop(r);
            continue;
        }
        if (r.built && needsRebuild(r)) drop(r);
        if (!r.built) {
            BodyRec& b = bodyRecFor(OwnerOf(c));
            ensureBody(b);
            build(r, b);
        }
    }
    // Runs after the collider loop, which settles each body's collider count.
    for (size_t i = 0; i < bodies.size();) {
        BodyRec& b = *bodies[i];
        bool needed = b.colliders > 0 || (b.rb && b.obj->activeInHierarchy());
        if (!needed) {
            destroyBody(b);
            if (!b.rb) {
                releaseIfUnused(b);
                // i stays put because releaseIfUnused must take this record out of the list, which
                // brings another to this index.
                continue;
            }
            ++i;
            continue;
        }
        ensureBody(b);
        syncPose(b);
        applySettings(b);
        ++i;
    }
}

} // namespace engine
