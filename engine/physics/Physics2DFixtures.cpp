// Fixtures: a collider's shape made into Box2D's, concave outlines in convex pieces.

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2DImpl.h"

namespace engine {

using namespace physics_detail;

namespace {

// Makes Box2D fixtures from a collider's shape and takes them away again. build carries the
// shape's points through the object's transform into the body's frame, and ConvexPieces cuts
// outlines into polygons Box2D accepts. needsRebuild compares the collider with what was recorded
// at build time, so a sync leaves unchanged fixtures and their contacts alone. A rebuild must call
// drop first, since build appends to the fixture list. Both mark the body's mass dirty, because
// Box2D recomputes it from density whenever such fixtures come or go.
constexpr float kFriction = 0.4f;

// Positive when o, a, b turn counterclockwise: (0,0), (1,0), (0,1) gives 1.
float Cross(b2Vec2 o, b2Vec2 a, b2Vec2 b) {
    return b2Cross(a - o, b - o);
}

// Shoelace sum, positive for a counterclockwise outline. The unit square from (0,0) adds 0 + 1 + 1
// + 0, so its area is 1.
float SignedArea(const std::vector<b2Vec2>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i)
        a += b2Cross(p[i], p[(i + 1) % p.size()]);
    return a * 0.5f;
}

// Needs a, b, c counterclockwise. Points on the border count as inside.
bool PointInTriangle(b2Vec2 p, b2Vec2 a, b2Vec2 b, b2Vec2 c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// A piece Box2D accepts: 3 to 8 points, no two welded together, some area.
bool UsablePiece(const std::vector<b2Vec2>& p) {
    if (p.size() < 3 || p.size() > b2_maxPolygonVertices) return false;
    for (size_t i = 0; i < p.size(); ++i)
        for (size_t j = i + 1; j < p.size(); ++j)
            if (b2DistanceSquared(p[i], p[j]) < b2_linearSlop * b2_linearSlop) return false;
    return std::fabs(SignedArea(p)) > 1e-5f;
}

// Splits an outline into convex pieces Box2D can take: the outline itself when
// it is convex and small enough, otherwise triangles by ear clipping.
std::vector<std::vector<b2Vec2>> ConvexPieces(std::vector<b2Vec2> pts) {
    std::vector<b2Vec2> clean;
    for (b2Vec2 p : pts)
        if (clean.empty() || b2DistanceSquared(clean.back(), p) > b2_linearSlop * b2_linearSlop)
            clean.push_back(p);
    // The loop above compares neighbours only; this removes an end point that repeats the start.
    while (clean.size() > 1 &&
           b2DistanceSquared(clean.front(), clean.back()) <= b2_linearSlop * b2_linearSlop)
        clean.pop_back();
    if (clean.size() < 3) return {};
    // The corner tests below take a left turn as convex, so the outline must run counterclockwise.
    if (SignedArea(clean) < 0) std::reverse(clean.begin(), clean.end());

    bool convex = true;
    for (size_t i = 0; i < clean.size() && convex; ++i)
        convex = Cross(clean[i], clean[(i + 1) % clean.size()], clean[(i + 2) % clean.size()]) >= 0;
    // A convex outline with too many points fails here and is cut into triangles instead.
    if (convex && UsablePiece(clean)) return {clean};

    std::vector<std::vector<b2Vec2>> out;
    std::vector<b2Vec2> ring = clean;
    size_t guard = ring.size() * ring.size();
    while (ring.size() > 3 && guard-- > 0) {
        size_t n = ring.size();
        bool clipped = false;
        for (size_t i = 0; i < n; ++i) {
            b2Vec2 a = ring[(i + n - 1) % n], b = ring[i], c = ring[(i + 1) % n];
            // A straight or inward corner cannot be an ear.
            if (Cross(a, b, c) <= 0) continue;
            bool empty = true;
            for (size_t k = 0; k < n && empty; ++k) {
                // The ear's own corners lie on its border and would count as inside.
                if (k == i || k == (i + 1) % n || k == (i + n - 1) % n) continue;
                empty = !PointInTriangle(ring[k], a, b, c);
            }
            if (!empty) continue;
            std::vector<b2Vec2> tri{a, b, c};
            // A sliver is left out of the result but still cut from the ring, so the clipping goes
            // on. An L of 6 points takes three cuts and leaves a last triangle, 4 pieces at most.
            if (UsablePiece(tri)) out.push_back(tri);
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) break; // self-intersecting outline: keep what was clipped
    }
    if (ring.size() == 3 && UsablePiece(ring)) out.push_back(ring);
    return out;
}

} // namespace

void Physics2D::Impl::drop(ColliderRec& r) {
    r.placed.clear();
    if (!r.built) return;
    for (b2Fixture* f : r.fixtures)
        r.body->body->DestroyFixture(f); // ends its contacts
    r.fixtures.clear();
    if (r.body) {
        r.body->colliders--;
        r.body->massDirty = true;
    }
    r.body = nullptr;
    r.built = false;
}

// For a body at (10,0) turned 90 degrees and a collider at (10,2), the offset (0,2) turns back to
// (2,0) in the body's frame.
auto Physics2D::Impl::Placement(const Collider2D& c, const BodyRec& b) -> std::pair<Pose, Vec2> {
    const Transform& t = c.transform();
    Vec3 s = t.lossyScale();
    if (&c.gameObject() == b.obj) return {Pose{{0, 0}, 0}, {s.x, s.y}};
    Pose bp = PoseOf(b.obj->transform()), cp = PoseOf(t);
    return {Pose{b2MulT(b2Rot(bp.angle), cp.p - bp.p), cp.angle - bp.angle}, {s.x, s.y}};
}

// The body must already exist in Box2D. Points are measured from the owner's transform and not
// from the Box2D body, so they are right even if syncPose has yet to move it.
void Physics2D::Impl::build(ColliderRec& r, BodyRec& b) {
    Collider2D& c = *r.comp;
    r.shape = c.shape();
    r.trigger = c.isTrigger;
    r.version = c.transform().version();
    std::tie(r.relative, r.scale) = Placement(c, b);
    // Set even if no fixture comes out, so a bad shape is not tried again at every sync, only once
    // needsRebuild sees a change.
    r.built = true;
    r.body = &b;
    b.colliders++;
    b.massDirty = true;

    const Transform& t = c.transform();
    Pose bp = PoseOf(b.obj->transform());
    b2Rot bodyRot(bp.angle);
    // Box2D bodies have no scale, so it is baked into the points here.
    auto toBody = [&](Vec2 local) {
        Vec3 w = t.transformPoint({local.x, local.y, 0});
        return b2MulT(bodyRot, b2Vec2(w.x, w.y) - bp.p);
    };
    b2FixtureDef fd;
    fd.density = 1;
    fd.friction = kFriction;
    fd.restitution = 0;
    fd.isSensor = r.trigger;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(&r);

    const ColliderShape& s = r.shape;
    bool made = false;
    if (s.kind == ColliderShape::Kind::Circle) {
        // A circle stays round under uneven scale and takes the larger factor: radius 0.5 at scale
        // (2, -3) becomes 1.5.
        float radius = s.radius * std::max(std::fabs(r.scale.x), std::fabs(r.scale.y));
        if (radius > b2_linearSlop) {
            b2CircleShape cs;
            cs.m_p = toBody(s.offset);
            cs.m_radius = radius;
            fd.shape = &cs;
            r.fixtures.push_back(b.body->CreateFixture(&fd));
            made = true;
        }
    } else {
        std::vector<Vec2> local;
        if (s.kind == ColliderShape::Kind::Box) {
            float hx = std::fabs(s.size.x) / 2, hy = std::fabs(s.size.y) / 2;
            local = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
        } else {
            local = s.points;
        }
        std::vector<b2Vec2> pts;
        for (Vec2 p : local)
            pts.push_back(toBody(p + s.offset));
        for (auto& piece : ConvexPieces(pts)) {
            b2PolygonShape ps;
            ps.Set(piece.data(), static_cast<int32>(piece.size()));
            // CreateFixture copies the shape, so a local one will do.
            fd.shape = &ps;
            r.fixtures.push_back(b.body->CreateFixture(&fd));
            made = true;
        }
    }
    if (!made && !r.warned) {
        r.warned = true;
        Log("physics: collider on '" + c.gameObject().name() + "' has no area and touches nothing");
    }
}

// Call only while r is built, since Placement needs its body.
bool Physics2D::Impl::needsRebuild(ColliderRec& r) {
    Collider2D& c = *r.comp;
    if (c.isTrigger != r.trigger || !c.sameShape(r.shape)) return true;
    unsigned v = c.transform().version();
    if (v == r.version) return false;
    // Stored even if no rebuild follows, so the next sync can stop at the version test. The scale
    // and placement stay as built, so small drifts add up against them.
    r.version = v;
    auto [rel, scale] = Placement(c, *r.body);
    // The tolerance is 1e-5 up to a size of 1 and grows beyond it, to 0.01 at 1000. It absorbs
    // rounding when body and child move together, which would otherwise rebuild fixtures and break
    // their contacts.
    auto near = [](float a, float b) { return std::fabs(a - b) <= 1e-5f * std::max(1.0f, std::fabs(a)); };
    return !(near(scale.x, r.scale.x) && near(scale.y, r.scale.y) && near(rel.p.x, r.relative.p.x) &&
             near(rel.p.y, r.relative.p.y) && near(rel.angle, r.relative.angle));
}

} // namespace engine
