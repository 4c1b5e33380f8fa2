// Queries: what lies at a point, in a box, or along a ray.

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/physics/Physics2DImpl.h"

namespace engine {

using namespace physics_detail;

namespace {

// Beyond this gap between bounds no overlap test can say yes.
constexpr float kBoundsPad = 0.01f;

// The widest gap between two convex polygons' cores along the face normals of
// either: the true distance is at least this, and below zero they overlap.
float FaceSeparation(const b2PolygonShape& a, const b2Transform& xa, const b2PolygonShape& b,
                     const b2Transform& xb) {
    float best = -b2_maxFloat;
    auto along = [&best](const b2PolygonShape& p, const b2Transform& xp, const b2PolygonShape& q,
                         const b2Transform& xq) {
        for (int32 i = 0; i < p.m_count; ++i) {
            b2Vec2 n = b2Mul(xp.q, p.m_normals[i]);
            b2Vec2 v = b2Mul(xp, p.m_vertices[i]);
            float least = b2_maxFloat;
            for (int32 j = 0; j < q.m_count; ++j)
                least = std::min(least, b2Dot(n, b2Mul(xq, q.m_vertices[j]) - v));
            best = std::max(best, least);
        }
    };
    along(a, xa, b, xb);
    along(b, xb, a, xa);
    return best;
}

// The same for an upright box (centre c, half extents h) and a polygon: the
// box's faces are the polygon's bounds, each polygon face needs one dot product.
float UprightBoxSeparation(b2Vec2 c, b2Vec2 h, const WorldPolygon& p) {
    float best = -b2_maxFloat;
    for (int32 i = 0; i < p.count; ++i)
        best =
            std::max(best, b2Dot(p.n[i], c - p.v[i]) - std::fabs(p.n[i].x) * h.x - std::fabs(p.n[i].y) * h.y);
    const b2Vec2 lo = p.lo, hi = p.hi;
    return std::max({best, lo.x - (c.x + h.x), (c.x - h.x) - hi.x, lo.y - (c.y + h.y), (c.y - h.y) - hi.y});
}

float UprightBoxSeparation(b2Vec2 c, b2Vec2 h, const b2PolygonShape& p, const b2Transform& xp) {
    WorldPolygon w;
    w.place(p, xp);
    return UprightBoxSeparation(c, h, w);
}

bool IsWithin(const GameObject& o, const GameObject* root) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (&t->gameObject() == root) return true;
    return false;
}

} // namespace

bool Physics2D::Impl::unchangedSinceSync() const {
    if (!synced || structureDirty || Transform::changeCount() != syncedChanges) return false;
    for (auto& rp : colliders) {
        const ColliderRec& r = *rp;
        if (r.comp->enabled != r.seenEnabled) return false;
        if (r.built && !SameAsBuilt(r)) return false;
    }
    return true;
}

bool Physics2D::Impl::SameAsBuilt(const ColliderRec& r) {
    const Collider2D& c = *r.comp;
    const ColliderShape& s = r.shape;
    if (c.isTrigger != r.trigger || !(c.offset == s.offset)) return false;
    if (r.box) return s.kind == ColliderShape::Kind::Box && r.box->size == s.size;
    if (r.polygon) {
        const std::vector<Vec2>& p = r.polygon->points;
        if (s.kind != ColliderShape::Kind::Polygon || p.size() != s.points.size()) return false;
        for (size_t i = 0; i < p.size(); ++i)
            if (!(p[i] == s.points[i])) return false;
        return true;
    }
    return c.sameShape(s);
}

void Physics2D::Impl::prepareQuery() {
    if (world.IsLocked()) return;
    if (!adopted && host) adopt(*host);
    if (!unchangedSinceSync()) sync();
}

bool Physics2D::Impl::Accept(b2Fixture* f, const QueryFilter& filter) {
    if (!filter.includeTriggers && f->IsSensor()) return false;
    return !filter.ignore || !IsWithin(RecOf(f)->comp->gameObject(), filter.ignore);
}

Collider2D* Physics2D::OverlapPoint(Vec2 point, const QueryFilter& filter) {
    impl_->prepareQuery();
    struct Query : b2QueryCallback {
        b2Vec2 p;
        const QueryFilter* filter;
        Collider2D* found = nullptr;
        bool ReportFixture(b2Fixture* f) override {
            if (Impl::Accept(f, *filter) && f->TestPoint(p)) found = Impl::RecOf(f)->comp;
            return found == nullptr;
        }
    } q;
    q.p = {point.x, point.y};
    q.filter = &filter;
    b2AABB box;
    box.lowerBound = q.p - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = q.p + b2Vec2(1e-4f, 1e-4f);
    impl_->world.QueryAABB(&q, box);
    return q.found;
}

namespace {

// A box query's shape. Most are upright: their bounds and their overlaps with
// polygons need no Box2D shape, which is made only when one is asked for.
struct BoxProbe {
    b2Vec2 mid, half;
    float angle = 0;
    b2Transform xf;
    b2PolygonShape shape;
    bool shapeMade = false;

    BoxProbe(Vec2 center, Vec2 size, float angleDegrees)
        : mid(center.x, center.y), half(std::max(std::fabs(size.x) / 2, b2_linearSlop),
                                        std::max(std::fabs(size.y) / 2, b2_linearSlop)),
          angle(angleDegrees * kDegToRad) {
        xf.SetIdentity();
    }
    const b2PolygonShape& box() {
        if (!shapeMade) shape.SetAsBox(half.x, half.y, mid, angle);
        shapeMade = true;
        return shape;
    }
    b2AABB bounds() {
        b2AABB out;
        if (angle != 0) {
            box().ComputeAABB(&out, xf, 0);
            return out;
        }
        // As b2PolygonShape::ComputeAABB has it for the same box, to the bit.
        b2Vec2 skin(b2_polygonRadius, b2_polygonRadius);
        out.lowerBound = b2Vec2(-half.x + mid.x, -half.y + mid.y) - skin;
        out.upperBound = b2Vec2(half.x + mid.x, half.y + mid.y) + skin;
        return out;
    }
    // b2TestOverlap's answer, settled by the cheap face test when it is clear
    // either way and by Box2D's distance routine only near the skin.
    bool touches(const b2Fixture& f) {
        const b2Shape* other = f.GetShape();
        const b2Transform& xo = f.GetBody()->GetTransform();
        if (other->GetType() == b2Shape::e_polygon) {
            const auto& p = *static_cast<const b2PolygonShape*>(other);
            float sep =
                angle == 0 ? UprightBoxSeparation(mid, half, p, xo) : FaceSeparation(box(), xf, p, xo);
            if (sep > b2_polygonRadius + p.m_radius + kMargin) return false;
            if (sep < -kMargin) return true;
        } else if (other->GetType() == b2Shape::e_circle && angle == 0) {
            // The centre's distance from the box's core against both skins.
            const auto& c = *static_cast<const b2CircleShape*>(other);
            b2Vec2 at = b2Mul(xo, c.m_p);
            float dx = std::max(std::fabs(at.x - mid.x) - half.x, 0.0f),
                  dy = std::max(std::fabs(at.y - mid.y) - half.y, 0.0f);
            float d = std::sqrt(dx * dx + dy * dy), reach = c.m_radius + b2_polygonRadius;
            if (d > reach + kMargin) return false;
            if (d < reach - kMargin) return true;
        }
        return b2TestOverlap(&box(), 0, other, 0, xf, xo);
    }
    // The same for a polygon fixture already placed in the world.
    bool touches(const b2Fixture& f, const WorldPolygon& p) {
        if (p.count == 0 || angle != 0) return touches(f);
        float sep = UprightBoxSeparation(mid, half, p);
        if (sep > b2_polygonRadius + p.radius + kMargin) return false;
        if (sep < -kMargin) return true;
        return b2TestOverlap(&box(), 0, f.GetShape(), 0, xf, f.GetBody()->GetTransform());
    }
    static constexpr float kMargin = 1e-4f;
};

} // namespace

std::vector<Collider2D*> Physics2D::OverlapBox(Vec2 center, Vec2 size, float angleDegrees,
                                               const QueryFilter& filter) {
    impl_->prepareQuery();
    struct Query : b2QueryCallback {
        BoxProbe* probe;
        const QueryFilter* filter;
        std::vector<Collider2D*> found;
        bool ReportFixture(b2Fixture* f) override {
            if (!Impl::Accept(f, *filter)) return true;
            Collider2D* c = Impl::RecOf(f)->comp;
            if (std::find(found.begin(), found.end(), c) != found.end()) return true;
            if (probe->touches(*f)) found.push_back(c);
            return true;
        }
    } q;
    BoxProbe probe(center, size, angleDegrees);
    q.probe = &probe;
    q.filter = &filter;
    impl_->world.QueryAABB(&q, probe.bounds());
    return q.found;
}

bool Physics2D::Overlaps(const Collider2D& collider, Vec2 center, Vec2 size, float angleDegrees) {
    // Moves and switches count as for a query; field writes since the last one do not.
    Impl& m = *impl_;
    if (!m.world.IsLocked() && (!m.synced || m.structureDirty || Transform::changeCount() != m.syncedChanges))
        m.prepareQuery();
    auto it = impl_->colliderOf.find(const_cast<Collider2D*>(&collider));
    if (it == impl_->colliderOf.end()) return false;
    ColliderRec& r = *it->second;
    if (r.placedAt != m.poseEpoch || r.placed.size() != r.fixtures.size()) {
        r.placed.assign(r.fixtures.size(), WorldPolygon{});
        for (size_t i = 0; i < r.fixtures.size(); ++i)
            if (r.fixtures[i]->GetType() == b2Shape::e_polygon)
                r.placed[i].place(*static_cast<const b2PolygonShape*>(r.fixtures[i]->GetShape()),
                                  r.fixtures[i]->GetBody()->GetTransform());
        r.placedAt = m.poseEpoch;
    }
    BoxProbe probe(center, size, angleDegrees);
    b2AABB bounds = probe.bounds();
    for (size_t i = 0; i < r.fixtures.size(); ++i) {
        const b2Fixture* f = r.fixtures[i];
        // Far from the fixture's bounds (which cover its last move) it cannot touch.
        b2AABB near = f->GetAABB(0);
        near.lowerBound -= b2Vec2(kBoundsPad, kBoundsPad);
        near.upperBound += b2Vec2(kBoundsPad, kBoundsPad);
        if (!b2TestOverlap(bounds, near)) continue;
        if (probe.touches(*f, r.placed[i])) return true;
    }
    return false;
}

RaycastHit Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, const QueryFilter& filter) {
    impl_->prepareQuery();
    float len = std::sqrt(direction.sqrMagnitude());
    if (len <= 0 || distance <= 0) return {};
    b2Vec2 p1(origin.x, origin.y);
    b2Vec2 p2 = p1 + (distance / len) * b2Vec2(direction.x, direction.y);
    struct Cast : b2RayCastCallback {
        const QueryFilter* filter;
        RaycastHit hit;
        float fraction = 2;
        float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float frac) override {
            if (!Impl::Accept(f, *filter)) return -1;
            if (frac < fraction) {
                fraction = frac;
                hit.collider = Impl::RecOf(f)->comp;
                hit.point = ToVec(point);
                hit.normal = ToVec(normal);
            }
            return frac;
        }
    } cast;
    cast.filter = &filter;
    impl_->world.RayCast(&cast, p1, p2);
    if (cast.hit) cast.hit.distance = cast.fraction * distance;
    return cast.hit;
}

} // namespace engine
