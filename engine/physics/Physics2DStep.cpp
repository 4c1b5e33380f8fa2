// The fixed step, and the bodies' new poses written back to their objects.

#include <box2d/box2d.h>

#include "engine/core/World.h"
#include "engine/physics/Physics2DImpl.h"

namespace engine {

using namespace physics_detail;

namespace {

// Advances the 2D simulation by one fixed step and copies the outcome to the game objects. After
// sync, each body's pose is kept in start, then the world steps. Dynamic bodies take the pose the
// solver gave them, the others a computed one. writeBack detects movement by comparing with start,
// so start must be taken between sync and the step.
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr float kRadToDeg = 1.0f / kDegToRad;

} // namespace

void Physics2D::Impl::fixedStep(World& w, float dt) {
    host = &w;
    if (!adopted) adopt(w);
    ++step;
    ++poseEpoch;
    sync();
    for (auto& b : bodies)
        if (b->body) b->start = PoseOf(*b->body);
    world.Step(dt, kVelocityIterations, kPositionIterations);
    for (auto& bp : bodies) {
        BodyRec& b = *bp;
        if (!b.body) continue;
        b2Body& body = *b.body;
        if (b.dynamic()) {
            writeBack(b, PoseOf(body));
            b.velocity = ToVec(body.GetLinearVelocity());
            b.angularVelocity = body.GetAngularVelocity() * kRadToDeg;
            b.rb->velocity = b.velocity;
            b.rb->angularVelocity = b.angularVelocity;
        } else {
            // The solver's pose is overruled here: a static body returns to start, a kinematic one
            // lands exactly dt times its velocity away, so 5 units per second over 0.02 s gives
            // 0.1.
            Pose want = b.start;
            if (b.type == BodyType::Kinematic) {
                want.p += dt * b2Vec2(b.rb->velocity.x, b.rb->velocity.y);
                want.angle += dt * b.rb->angularVelocity * kDegToRad;
            }
            if (!(PoseOf(body) == want)) body.SetTransform(want.p, want.angle);
            if (b.type == BodyType::Kinematic) writeBack(b, want);
        }
    }
    dispatch();
}

void Physics2D::Impl::writeBack(BodyRec& b, Pose p) {
    if (p == b.start) return;
    Transform& t = b.obj->transform();
    Vec3 old = t.position();
    t.setPosition({p.p.x, p.p.y, old.z});
    if (p.angle != b.start.angle) {
        Vec3 e = t.eulerAngles();
        t.setEulerAngles({e.x, e.y, p.angle * kRadToDeg});
    }
    // Read after both setters, so it covers the pose just written.
    b.version = t.version();
}

} // namespace engine
