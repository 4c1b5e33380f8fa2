/*
 * Keeps a Box2D world in line with the game's colliders, rigidbodies and transforms, and answers
 * overlap and ray queries from it. Components arrive through add and leave through remove; sync
 * compares each record with its component and builds, drops or updates fixtures and bodies. A
 * fixed step syncs, steps Box2D, writes poses and velocities back, then delivers the contact
 * events the listener queued, so handlers run outside the Box2D step. Queries sync first when they
 * see a change. Box2D's user data holds the addresses of the records, so each is allocated on its
 * own and must outlive its fixtures or body.
 */
#include "engine/physics/Physics2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr float kFriction = 0.4f;
// Bodies that physics must not move are dynamic in Box2D (so that contacts
// between any two bodies are found) but so heavy that a push hardly moves
// them; what little it does is undone after the step.
constexpr float kImmovableMass = 1e6f;
constexpr float kRadToDeg = 1.0f / kDegToRad;
// Beyond this gap between bounds no overlap test can say yes.
constexpr float kBoundsPad = 0.01f;

using BodyType = Rigidbody2D::BodyType;

// Position in the plane and angle in radians. Equality is exact, as writeBack and fixedStep use it
// to tell an untouched pose from a moved one.
struct Pose {
    b2Vec2 p;
    float angle;
    friend bool operator==(const Pose& a, const Pose& b) { return a.p == b.p && a.angle == b.angle; }
};

// Drops z and turns degrees into radians; writeBack does the reverse and keeps the transform's own
// z.
Pose PoseOf(const Transform& t) {
    Vec3 p = t.position();
    return {{p.x, p.y}, t.eulerAngles().z * kDegToRad};
}
Pose PoseOf(const b2Body& b) {
    return {b.GetPosition(), b.GetAngle()};
}

Vec2 ToVec(b2Vec2 v) {
    return {v.x, v.y};
}

// Twice the signed area of the triangle o, a, b: positive for a left turn, zero when the three are
// in line.
float Cross(b2Vec2 o, b2Vec2 a, b2Vec2 b) {
    return b2Cross(a - o, b - o);
}

// Positive when the points run counterclockwise. For the square (0,0), (1,0), (1,1), (0,1) the
// cross products are 0, 1, 1, 0, so the area is 1.
float SignedArea(const std::vector<b2Vec2>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i)
        a += b2Cross(p[i], p[(i + 1) % p.size()]);
    return a * 0.5f;
}

// Needs a counterclockwise triangle. A point on an edge counts as inside, so a ring vertex that
// touches an ear's edge blocks that ear.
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
    // Neighbours within the slop are merged first, since Box2D would weld them. The loop after
    // this one does the same for the last point against the first.
    std::vector<b2Vec2> clean;
    for (b2Vec2 p : pts)
        if (clean.empty() || b2DistanceSquared(clean.back(), p) > b2_linearSlop * b2_linearSlop)
            clean.push_back(p);
    while (clean.size() > 1 &&
           b2DistanceSquared(clean.front(), clean.back()) <= b2_linearSlop * b2_linearSlop)
        clean.pop_back();
    if (clean.size() < 3) return {};
    // From here the outline runs counterclockwise, which the convexity test, the ear test and
    // PointInTriangle all rely on.
    if (SignedArea(clean) < 0) std::reverse(clean.begin(), clean.end());

    bool convex = true;
    // Each corner must turn left or go straight on, so a square with an extra point in the middle
    // of an edge still counts as convex.
    for (size_t i = 0; i < clean.size() && convex; ++i)
        convex = Cross(clean[i], clean[(i + 1) % clean.size()], clean[(i + 2) % clean.size()]) >= 0;
    if (convex && UsablePiece(clean)) return {clean};

    std::vector<std::vector<b2Vec2>> out;
    std::vector<b2Vec2> ring = clean;
    // Each round removes one point or leaves the loop, so six points need three rounds; the guard
    // of 36 is only an upper limit.
    size_t guard = ring.size() * ring.size();
    while (ring.size() > 3 && guard-- > 0) {
        size_t n = ring.size();
        bool clipped = false;
        for (size_t i = 0; i < n; ++i) {
            b2Vec2 a = ring[(i + n - 1) % n], b = ring[i], c = ring[(i + 1) % n];
            // A corner that turns right or lies flat is no ear.
            if (Cross(a, b, c) <= 0) continue;
            bool empty = true;
            for (size_t k = 0; k < n && empty; ++k) {
                // The ear's own corners lie on the triangle and would count as inside.
                if (k == i || k == (i + 1) % n || k == (i + n - 1) % n) continue;
                empty = !PointInTriangle(ring[k], a, b, c);
            }
            if (!empty) continue;
            std::vector<b2Vec2> tri{a, b, c};
            // A sliver too thin for Box2D makes no piece, but its tip is still cut off so that
            // clipping can go on.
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

// The widest gap between two convex polygons' cores along the face normals of
// either: the true distance is at least this, and below zero they overlap.
float FaceSeparation(const b2PolygonShape& a, const b2Transform& xa, const b2PolygonShape& b,
                     const b2Transform& xb) {
    float best = -b2_maxFloat;
    // For each face of p, least is how far the nearest vertex of q lies beyond that face. Both
    // polygons take a turn as p, because the face that separates them may belong to either.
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
// A polygon fixture where it stands in the world, for many tests in a row.
struct WorldPolygon {
    int32 count = 0; // 0: not a polygon
    b2Vec2 v[b2_maxPolygonVertices], n[b2_maxPolygonVertices];
    b2Vec2 lo, hi;
    float radius = 0;
    // Vertices and normals are turned into world space once, so the tests that follow need no
    // transforms. The bounds lo and hi are those of the bare vertices; the skin radius is kept
    // apart.
    void place(const b2PolygonShape& p, const b2Transform& xp) {
        count = p.m_count;
        radius = p.m_radius;
        lo = b2Vec2(b2_maxFloat, b2_maxFloat);
        hi = b2Vec2(-b2_maxFloat, -b2_maxFloat);
        for (int32 i = 0; i < count; ++i) {
            v[i] = b2Mul(xp, p.m_vertices[i]);
            n[i] = b2Mul(xp.q, p.m_normals[i]);
            lo = b2Min(lo, v[i]);
            hi = b2Max(hi, v[i]);
        }
    }
};

// The nearest box corner lies |n.x| * h.x + |n.y| * h.y closer to a face than the centre does.
// With a box at (3, 0) of half extents 1 and a polygon filling -1 to 1, the right face gives 2 - 1
// = 1, and the bounds agree: (3 - 1) - 1 = 1.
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

// The object itself counts as within, so ignoring a root covers it and everything below it.
bool IsWithin(const GameObject& o, const GameObject* root) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (&t->gameObject() == root) return true;
    return false;
}

// Trigger pairs report only their beginning; Enter, Stay and Exit belong to solid pairs.
enum class Kind { Trigger, Enter, Stay, Exit };

struct BodyRec;

// What was last built for one collider, kept to compare with the component later. The shape,
// trigger, scale and relative pose are those the fixtures were made from, while version is the
// transform version last looked at.
struct ColliderRec {
    Collider2D* comp = nullptr;
    // The concrete type, so a query can compare fields without a virtual call.
    const BoxCollider2D* box = nullptr;
    const PolygonCollider2D* polygon = nullptr;
    // Given out in order of arrival and not used twice. It orders the two sides of a pair and the
    // pairs map, so event order does not hang on memory addresses.
    uint64_t serial = 0;
    bool built = false;      // fixtures made for the current settings (maybe none: bad shape)
    BodyRec* body = nullptr; // while built
    std::vector<b2Fixture*> fixtures;
    ColliderShape shape;
    bool trigger = false;
    bool seenEnabled = false; // `enabled` at the last sync
    unsigned version = 0;
    Vec2 scale;
    Pose relative{};
    bool warned = false;
    // Its fixtures placed in the world at poseEpoch, for Overlaps.
    std::vector<WorldPolygon> placed;
    // Zero matches no epoch, as poseEpoch starts at 1.
    uint64_t placedAt = 0;
};

// One for each object that has a rigidbody, or that carries colliders with no rigidbody above
// them. The velocity and angularVelocity (degrees per second) are the values last exchanged with
// Box2D, so a write by the game shows up as a difference.
struct BodyRec {
    GameObject* obj = nullptr;
    LifeWatch life;
    Rigidbody2D* rb = nullptr;
    b2Body* body = nullptr;
    int colliders = 0; // built colliders on it
    unsigned version = 0;
    BodyType type = BodyType::Static;
    float mass = -1;
    bool massDirty = true;
    Vec2 velocity;
    float angularVelocity = 0;
    Pose start{}; // pose at the start of the step

    bool dynamic() const { return type == BodyType::Dynamic; }
};

// Two touching colliders, however many of their fixtures touch. A collider made of two pieces that
// both rest on a floor has a count of 2 but gets one Enter, and its Exit comes when the count is
// back at 0.
struct PairRec {
    ColliderRec* a = nullptr; // lower serial
    ColliderRec* b = nullptr;
    int count = 0;
    bool sensor = false;
    int beganStep = -1;
    std::vector<b2Contact*> contacts;
};

// Taken when the event is made, because handlers may destroy objects before it is delivered. Each
// pointer may be followed only while its watch is alive; the tag is a copy and outlasts the
// object.
struct Side {
    Collider2D* collider = nullptr;
    GameObject* obj = nullptr;
    LifeWatch life;
    GameObject* bodyObj = nullptr; // the rigidbody's object when it is another one
    LifeWatch bodyLife;
    Rigidbody2D* rb = nullptr;
    LifeWatch rbLife;
    std::string tag;
};

struct Event {
    Kind kind;
    Side a, b;
    std::vector<Vec2> points;
    Vec2 normal; // from a towards b
};

} // namespace

struct Physics2D::Impl : b2ContactListener {
    // No gravity: in Box2D, bodies move by their velocities, contacts and damping.
    b2World world{b2Vec2(0, 0)};
    std::vector<std::unique_ptr<ColliderRec>> colliders; // in order of arrival, for determinism
    std::unordered_map<Collider2D*, ColliderRec*> colliderOf;
    std::vector<std::unique_ptr<BodyRec>> bodies;
    std::unordered_map<GameObject*, BodyRec*> bodyOf;
    std::vector<Rigidbody2D*> rigidbodies;
    std::map<std::pair<uint64_t, uint64_t>, PairRec> pairs;
    std::vector<Event> queue;
    uint64_t nextSerial = 1;
    int step = 0;
    // Set when a rigidbody comes or goes or an object is shown or hidden, as colliders may then
    // belong to another body. The next sync checks the owners and clears it.
    bool structureDirty = false;
    bool adopted = false;
    // Set by a sync, cleared by anything a later query could see differently.
    bool synced = false;
    uint64_t syncedChanges = 0; // Transform::changeCount() at that sync
    uint64_t poseEpoch = 1;     // moves on at every sync and step: fixtures may stand elsewhere
    World* host = nullptr;

    Impl() {
        world.SetContactListener(this);
        world.SetAllowSleeping(false);
    }

    static ColliderRec* RecOf(b2Fixture* f) {
        return reinterpret_cast<ColliderRec*>(f->GetUserData().pointer);
    }
    static BodyRec* RecOf(b2Body* b) { return reinterpret_cast<BodyRec*>(b->GetUserData().pointer); }

    // --- bookkeeping

    void add(Component& c) {
        synced = false;
        if (auto* col = dynamic_cast<Collider2D*>(&c)) {
            // The same collider can be announced by componentAdded and found again by adopt.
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
            // The new rigidbody may take over colliders on its object and below it that now sit on
            // another body.
            structureDirty = true;
        }
    }

    void remove(Component& c) {
        synced = false;
        if (auto* col = dynamic_cast<Collider2D*>(&c)) {
            auto it = colliderOf.find(col);
            if (it == colliderOf.end()) return;
            ColliderRec* r = it->second;
            // Saved first, because drop clears r->body. The record itself must live through drop,
            // since EndContact reaches it through the fixtures' user data.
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
                // The body stays if colliders are still on it; without a rigidbody the next sync
                // treats it as static or moves the colliders to their new owner.
                it->second->rb = nullptr;
                releaseIfUnused(*it->second);
            }
        }
    }

    // Picks up components that were in the world before the first step.
    void adopt(World& w) {
        adopted = true;
        for (auto& o : w.objects())
            for (auto& c : o->components())
                add(*c);
    }

    // Makes only the record; the Box2D body comes later, from ensureBody.
    BodyRec& bodyRecFor(GameObject& o) {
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

    void destroyBody(BodyRec& b) {
        if (!b.body) return;
        world.DestroyBody(b.body); // ends its contacts through the listener
        b.body = nullptr;
    }

    // When this releases the record, b is gone, so callers must not touch it afterwards.
    void releaseIfUnused(BodyRec& b) {
        if (b.colliders > 0 || b.rb) return;
        destroyBody(b);
        BodyRec* p = &b;
        bodyOf.erase(b.obj);
        bodies.erase(std::find_if(bodies.begin(), bodies.end(), [p](auto& q) { return q.get() == p; }));
    }

    // The nearest object with a rigidbody, starting from the collider's own and going up, takes
    // the collider. If there is none, the collider's own object gets the body.
    static GameObject& OwnerOf(Collider2D& c) {
        for (Transform* t = &c.transform(); t; t = t->parent())
            if (t->gameObject().GetComponent<Rigidbody2D>()) return t->gameObject();
        return c.gameObject();
    }

    // --- fixtures

    void drop(ColliderRec& r) {
        r.placed.clear();
        if (!r.built) return;
        // EndContact runs inside these calls and reads r.body for the event's sides, so the record
        // must stay whole until the loop is done.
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

    // Where the collider's object sits in its body's frame, and its scale.
    static std::pair<Pose, Vec2> Placement(const Collider2D& c, const BodyRec& b) {
        const Transform& t = c.transform();
        Vec3 s = t.lossyScale();
        // On the body's own object the relative pose is zero wherever it stands, so moving or
        // turning a body does not rebuild these colliders.
        if (&c.gameObject() == b.obj) return {Pose{{0, 0}, 0}, {s.x, s.y}};
        Pose bp = PoseOf(b.obj->transform()), cp = PoseOf(t);
        // For a body at (2, 0) turned by 90 degrees and a collider at (2, 1), the difference (0,
        // 1) becomes (1, 0) in the body's frame.
        return {Pose{b2MulT(b2Rot(bp.angle), cp.p - bp.p), cp.angle - bp.angle}, {s.x, s.y}};
    }

    void build(ColliderRec& r, BodyRec& b) {
        Collider2D& c = *r.comp;
        r.shape = c.shape();
        r.trigger = c.isTrigger;
        r.version = c.transform().version();
        std::tie(r.relative, r.scale) = Placement(c, b);
        // Set even if no fixture comes out below, so a bad shape is not tried again at every sync
        // but only once something about it changes.
        r.built = true;
        r.body = &b;
        b.colliders++;
        b.massDirty = true;

        const Transform& t = c.transform();
        Pose bp = PoseOf(b.obj->transform());
        b2Rot bodyRot(bp.angle);
        // Box2D fixtures carry no scale, so each point goes through the object's full world
        // transform and then back into the body's frame, with scale and rotation baked in.
        auto toBody = [&](Vec2 local) {
            Vec3 w = t.transformPoint({local.x, local.y, 0});
            return b2MulT(bodyRot, b2Vec2(w.x, w.y) - bp.p);
        };
        b2FixtureDef fd;
        // With an equal density, fixtures weigh in by their area; applySettings then scales the
        // total to the wanted mass.
        fd.density = 1;
        fd.friction = kFriction;
        fd.restitution = 0;
        fd.isSensor = r.trigger;
        fd.userData.pointer = reinterpret_cast<uintptr_t>(&r);

        const ColliderShape& s = r.shape;
        bool made = false;
        if (s.kind == ColliderShape::Kind::Circle) {
            // A Box2D circle cannot be stretched, so the larger axis decides: radius 0.5 at scale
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
            // A concave outline becomes several fixtures on the one body, all pointing back to
            // this record.
            for (auto& piece : ConvexPieces(pts)) {
                b2PolygonShape ps;
                ps.Set(piece.data(), static_cast<int32>(piece.size()));
                fd.shape = &ps;
                r.fixtures.push_back(b.body->CreateFixture(&fd));
                made = true;
            }
        }
        // Logged once for each record, or a shape that is rebuilt often would repeat it.
        if (!made && !r.warned) {
            r.warned = true;
            Log("physics: collider on '" + c.gameObject().name() + "' has no area and touches nothing");
        }
    }

    // Call only while r is built, since it reads r.body. An unchanged transform version ends the
    // check early.
    bool needsRebuild(ColliderRec& r) {
        Collider2D& c = *r.comp;
        if (c.isTrigger != r.trigger || !c.sameShape(r.shape)) return true;
        unsigned v = c.transform().version();
        if (v == r.version) return false;
        // Stored even when the answer turns out to be no, so the same move is not compared again
        // at the next sync.
        r.version = v;
        auto [rel, scale] = Placement(c, *r.body);
        // A child carried along by its body gets rounding errors in its relative pose; without
        // this slack it would be rebuilt at every move, ending and restarting its contacts. The
        // slack is 0.00001 for values up to 1 and grows with them, to 0.002 at 200. The comparison
        // is with the last build, so small real moves add up until they count.
        auto near = [](float a, float b) { return std::fabs(a - b) <= 1e-5f * std::max(1.0f, std::fabs(a)); };
        return !(near(scale.x, r.scale.x) && near(scale.y, r.scale.y) && near(rel.p.x, r.relative.p.x) &&
                 near(rel.p.y, r.relative.p.y) && near(rel.angle, r.relative.angle));
    }

    // --- bodies

    void ensureBody(BodyRec& b) {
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
        // NAN equals nothing, so applySettings finds a difference and hands over the rigidbody's
        // velocity whatever it is.
        b.velocity = {NAN, NAN}; // applied at the first sync
        b.angularVelocity = NAN;
    }

    void applySettings(BodyRec& b) {
        b2Body& body = *b.body;
        BodyType type = b.rb ? b.rb->bodyType : BodyType::Static;
        if (type != b.type) {
            b.type = type;
            b.massDirty = true;
            b.velocity = {NAN, NAN};
            b.angularVelocity = NAN;
        }
        bool dyn = b.dynamic();
        bool fixed = !dyn || b.rb->freezeRotation;
        if (body.IsFixedRotation() != fixed) {
            body.SetFixedRotation(fixed);
            // SetFixedRotation works the mass out again from density, so the wanted mass has to be
            // put back.
            b.massDirty = true;
        }
        float mass = dyn ? std::max(b.rb->mass, 1e-4f) : kImmovableMass;
        if (mass != b.mass) b.massDirty = true;
        if (b.massDirty) {
            body.ResetMassData();
            b2MassData md;
            body.GetMassData(&md);
            float cc = b2Dot(md.center, md.center);
            float ratio = md.mass > 0 ? mass / md.mass : 1;
            // GetMassData gives the inertia about the body's origin. Taking off mass * cc leaves
            // the part about the centre of mass, which grows with the mass ratio; the new mass *
            // cc is then added. With mass 2, inertia 10, cc 1 and a wanted mass of 6, that is (10
            // - 2) * 3 + 6 = 30.
            md.I = (md.I - md.mass * cc) * ratio + mass * cc;
            md.mass = mass;
            body.SetMassData(&md);
            b.mass = mass;
            b.massDirty = false;
        }
        body.SetLinearDamping(dyn ? b.rb->drag : 0);
        body.SetAngularDamping(dyn ? b.rb->angularDrag : 0);
        if (type == BodyType::Static) {
            // Cleared at every sync, so no push from an earlier step carries on.
            body.SetLinearVelocity({0, 0});
            body.SetAngularVelocity(0);
        } else if (type == BodyType::Kinematic || !(b.rb->velocity == b.velocity)) {
            // A kinematic body gets its velocity again at every sync, since contacts may have
            // changed Box2D's copy. A dynamic body gets here only if the game wrote a value other
            // than the last one exchanged, so the solver's own result is left alone.
            body.SetLinearVelocity({b.rb->velocity.x, b.rb->velocity.y});
            b.velocity = b.rb->velocity;
        }
        if (dyn && fixed) {
            // With rotation frozen, a spin the game has written is cleared on both sides and
            // cannot take effect later when the freeze is lifted.
            body.SetAngularVelocity(0);
            b.angularVelocity = b.rb->angularVelocity = 0;
        } else if (type == BodyType::Kinematic || (dyn && b.rb->angularVelocity != b.angularVelocity)) {
            // The rigidbody holds degrees per second and Box2D radians: 90 becomes about 1.57.
            body.SetAngularVelocity(b.rb->angularVelocity * kDegToRad);
            b.angularVelocity = b.rb->angularVelocity;
        }
    }

    void syncPose(BodyRec& b) {
        const Transform& t = b.obj->transform();
        // writeBack stores the version after its own write, so the result of a step is not taken
        // for a move by the game.
        if (t.version() == b.version) return;
        b.version = t.version();
        Pose p = PoseOf(t);
        if (!(p == PoseOf(*b.body))) b.body->SetTransform(p.p, p.angle);
    }

    // Brings Box2D up to what the components and transforms say now.
    void sync() {
        // Makes the placements that Overlaps keeps out of date.
        ++poseEpoch;
        synced = true;
        syncedChanges = Transform::changeCount();
        // The order matters: owners are settled first, then fixtures are dropped and built, and
        // bodies come last, because applySettings works out the mass from the finished fixtures.
        if (structureDirty) {
            structureDirty = false;
            for (Rigidbody2D* rb : rigidbodies)
                bodyRecFor(rb->gameObject()).rb = rb;
            // A collider whose owner has changed leaves its old body here and is built on the new
            // one in the next loop.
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
            // Fixtures are not altered in place. Dropping them ends their contacts, so a solid
            // pair that still touches gets an Exit and then a new Enter.
            if (r.built && needsRebuild(r)) drop(r);
            if (!r.built) {
                BodyRec& b = bodyRecFor(OwnerOf(c));
                ensureBody(b);
                build(r, b);
            }
        }
        for (size_t i = 0; i < bodies.size();) {
            BodyRec& b = *bodies[i];
            // A rigidbody without colliders still needs a body, as its velocity has to move it.
            bool needed = b.colliders > 0 || (b.rb && b.obj->activeInHierarchy());
            if (!needed) {
                destroyBody(b);
                if (!b.rb) {
                    // Erases bodies[i], so the next record slides into this place and i must not
                    // move on.
                    releaseIfUnused(b);
                    continue;
                }
                // The rigidbody's object is hidden: the record stays, and ensureBody makes a fresh
                // body once it is shown again.
                ++i;
                continue;
            }
            ensureBody(b);
            syncPose(b);
            applySettings(b);
            ++i;
        }
    }

    // --- the step

    void fixedStep(World& w, float dt) {
        host = &w;
        if (!adopted) adopt(w);
        // Counted before Box2D steps, so BeginContact stamps new pairs with this step and dispatch
        // can leave them out of Stay.
        ++step;
        ++poseEpoch;
        sync();
        // Taken after the sync, so moves by the game are already in. writeBack compares with this
        // pose, and bodies physics must not move are put back by it.
        for (auto& b : bodies)
            if (b->body) b->start = PoseOf(*b->body);
        world.Step(dt, kVelocityIterations, kPositionIterations);
        for (auto& bp : bodies) {
            BodyRec& b = *bp;
            if (!b.body) continue;
            b2Body& body = *b.body;
            if (b.dynamic()) {
                writeBack(b, PoseOf(body));
                // The record keeps just what the rigidbody gets, so the next sync sees a
                // difference only if the game has written since.
                b.velocity = ToVec(body.GetLinearVelocity());
                b.angularVelocity = body.GetAngularVelocity() * kRadToDeg;
                b.rb->velocity = b.velocity;
                b.rb->angularVelocity = b.angularVelocity;
            } else {
                // Whatever the solver did to this body is thrown away. A static body returns to
                // its start; a kinematic one goes from there by its own velocity, so (3, 0) with
                // dt 0.02 moves it by 0.06.
                Pose want = b.start;
                if (b.type == BodyType::Kinematic) {
                    want.p += dt * b2Vec2(b.rb->velocity.x, b.rb->velocity.y);
                    want.angle += dt * b.rb->angularVelocity * kDegToRad;
                }
                if (!(PoseOf(body) == want)) body.SetTransform(want.p, want.angle);
                if (b.type == BodyType::Kinematic) writeBack(b, want);
            }
        }
        // Comes last, so handlers see all poses and velocities of the finished step, and may add
        // or remove things now that the world is no longer locked.
        dispatch();
    }

    void writeBack(BodyRec& b, Pose p) {
        // A body that did not move leaves its transform alone, so the change count stays put and
        // later queries need no sync on its account.
        if (p == b.start) return;
        Transform& t = b.obj->transform();
        Vec3 old = t.position();
        t.setPosition({p.p.x, p.p.y, old.z});
        // Skipped for an unchanged angle, so that going from degrees to radians and back does not
        // shift a rotation nobody touched.
        if (p.angle != b.start.angle) {
            Vec3 e = t.eulerAngles();
            t.setEulerAngles({e.x, e.y, p.angle * kRadToDeg});
        }
        b.version = t.version();
    }

    // --- contacts

    Side SideOf(ColliderRec& r) {
        Side s;
        s.collider = r.comp;
        s.obj = &r.comp->gameObject();
        s.life = s.obj->watch();
        s.tag = s.obj->tag();
        if (r.body) {
            // The body belongs to an object further up, which deliver tells as well.
            if (r.body->obj != s.obj) {
                s.bodyObj = r.body->obj;
                s.bodyLife = r.body->life;
            }
            s.rb = r.body->rb;
            s.rbLife = r.body->life;
        }
        return s;
    }

    // Contact points and the normal from pair.a towards pair.b.
    static void Points(b2Contact* c, const PairRec& p, std::vector<Vec2>& out, Vec2& normal) {
        b2Fixture* fa = c->GetFixtureA();
        b2Fixture* fb = c->GetFixtureB();
        if (fa->IsSensor() || fb->IsSensor()) {
            // Sensors have no manifold: take the middle of the overlap of the bounds.
            b2AABB a, b;
            fa->GetShape()->ComputeAABB(&a, fa->GetBody()->GetTransform(), c->GetChildIndexA());
            fb->GetShape()->ComputeAABB(&b, fb->GetBody()->GetTransform(), c->GetChildIndexB());
            b2Vec2 lo = b2Max(a.lowerBound, b.lowerBound), hi = b2Min(a.upperBound, b.upperBound);
            // Bounds from 0 to 2 and from 1 to 5 along x share 1 to 2, so the point lies at 1.5.
            out.push_back(ToVec(0.5f * (lo + hi)));
            return;
        }
        b2WorldManifold wm;
        c->GetWorldManifold(&wm);
        for (int i = 0; i < c->GetManifold()->pointCount; ++i)
            out.push_back(ToVec(wm.points[i]));
        // Box2D's normal runs from its fixture A to B, an order that need not follow the serials,
        // so it is turned round when A is not the pair's first side.
        b2Vec2 n = RecOf(fa) == p.a ? wm.normal : -wm.normal;
        normal = ToVec(n);
    }

    void BeginContact(b2Contact* c) override {
        ColliderRec* a = RecOf(c->GetFixtureA());
        ColliderRec* b = RecOf(c->GetFixtureB());
        // Lower serial first gives one key for the pair, whichever way round Box2D reports it.
        // EndContact must do the same to find it.
        if (a->serial > b->serial) std::swap(a, b);
        PairRec& p = pairs[{a->serial, b->serial}];
        p.contacts.push_back(c);
        // More fixtures of two colliders that already touch: the contact is counted, but no second
        // event is made.
        if (p.count++ > 0) return;
        p.a = a;
        p.b = b;
        p.sensor = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
        p.beganStep = step;
        // Only queued here, since the world is locked while Box2D steps and handlers could not
        // change it.
        Event e{p.sensor ? Kind::Trigger : Kind::Enter, SideOf(*a), SideOf(*b), {}, {}};
        Points(c, p, e.points, e.normal);
        queue.push_back(std::move(e));
    }

    // Also called when a fixture or body is destroyed outside a step. An Exit queued that way
    // waits for the next dispatch.
    void EndContact(b2Contact* c) override {
        ColliderRec* a = RecOf(c->GetFixtureA());
        ColliderRec* b = RecOf(c->GetFixtureB());
        if (a->serial > b->serial) std::swap(a, b);
        auto it = pairs.find({a->serial, b->serial});
        if (it == pairs.end()) return;
        PairRec& p = it->second;
        p.contacts.erase(std::remove(p.contacts.begin(), p.contacts.end(), c), p.contacts.end());
        if (--p.count > 0) return;
        // A trigger pair just leaves the map, as triggers have no exit event. The pair goes only
        // after the event has been made.
        if (!p.sensor) queue.push_back(Event{Kind::Exit, SideOf(*a), SideOf(*b), {}, {}});
        pairs.erase(it);
    }

    // Two bodies that physics may not move still report their contact but do
    // not push each other.
    void PreSolve(b2Contact* c, const b2Manifold*) override {
        // Box2D enables a contact again each time it updates it, so this has to be repeated at
        // every step.
        if (!RecOf(c->GetFixtureA()->GetBody())->dynamic() && !RecOf(c->GetFixtureB()->GetBody())->dynamic())
            c->SetEnabled(false);
    }

    void dispatch() {
        std::vector<Event> batch;
        // Handlers may end contacts and so queue new events while the batch is running; those go
        // out with the next step.
        batch.swap(queue);
        for (auto& [key, p] : pairs) {
            // A pair that began in this step gets its Enter alone; Stay starts with the step
            // after.
            if (p.sensor || p.beganStep == step || p.contacts.empty()) continue;
            Event e{Kind::Stay, SideOf(*p.a), SideOf(*p.b), {}, {}};
            for (b2Contact* c : p.contacts)
                Points(c, p, e.points, e.normal);
            // Gathered for all pairs before any handler runs, because a handler can end contacts
            // and so change the map being walked here.
            batch.push_back(std::move(e));
        }
        for (const Event& e : batch) {
            deliver(e, e.a, e.b, e.normal);
            // The second side gets the normal turned round, so that for both it points from the
            // receiver towards the other.
            deliver(e, e.b, e.a, e.normal * -1.0f);
        }
    }

    static void Send(GameObject& o, Kind kind, const Collision& c) {
        auto& comps = o.components();
        size_t n = comps.size(); // not those its handlers add
        // The second bound is for handlers that remove components while the loop runs.
        for (size_t i = 0; i < n && i < comps.size(); ++i) {
            Component& k = *comps[i];
            switch (kind) {
            case Kind::Trigger:
                k.OnTriggerEnter2D(c);
                break;
            case Kind::Enter:
                k.OnCollisionEnter2D(c);
                break;
            case Kind::Stay:
                k.OnCollisionStay2D(c);
                break;
            case Kind::Exit:
                k.OnCollisionExit2D(c);
                break;
            }
        }
    }

    static void deliver(const Event& e, const Side& self, const Side& other, Vec2 normal) {
        // The watch is tested before obj is touched, as an earlier handler may have destroyed it.
        if (self.life.expired() || !self.obj->activeInHierarchy()) return;
        // A collider switched off by an earlier handler of this step hears no more of it.
        if (e.kind != Kind::Exit && !self.collider->enabled) return;
        Collision c;
        if (!other.life.expired()) {
            c.gameObject = other.obj;
            c.otherHandle = other.obj->handle();
            c.otherCollider = other.collider;
        }
        if (other.rb && !other.rbLife.expired()) c.otherRigidbody = other.rb;
        c.collider = self.collider;
        c.contacts = e.points;
        c.normal = normal;
        c.isTrigger = e.kind == Kind::Trigger;
        c.otherTag = other.tag;
        Send(*self.obj, e.kind, c);
        // The rigidbody's object hears of contacts on its child colliders too. It is checked only
        // now, because the handlers just called may have destroyed or hidden it.
        if (self.bodyObj && !self.bodyLife.expired() && self.bodyObj->activeInHierarchy())
            Send(*self.bodyObj, e.kind, c);
    }

    // --- queries

    // A query right after another sees the same world unless a transform
    // moved, something was added, removed, shown or hidden (all flagged), or a
    // collider's own fields were written (checked here, cheaply).
    bool unchangedSinceSync() const {
        if (!synced || structureDirty || Transform::changeCount() != syncedChanges) return false;
        for (auto& rp : colliders) {
            const ColliderRec& r = *rp;
            // Compared for unbuilt colliders too: one that was just switched on has no fixtures
            // yet for SameAsBuilt to compare.
            if (r.comp->enabled != r.seenEnabled) return false;
            if (r.built && !SameAsBuilt(r)) return false;
        }
        return true;
    }

    static bool SameAsBuilt(const ColliderRec& r) {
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
        // Other types, such as circles, go through their virtual comparison.
        return c.sameShape(s);
    }

    void prepareQuery() {
        // Bodies and fixtures cannot be made or destroyed during a Box2D step, so the query takes
        // the world as it stands.
        if (world.IsLocked()) return;
        if (!adopted && host) adopt(*host);
        if (!unchangedSinceSync()) sync();
    }

    static bool Accept(b2Fixture* f, const QueryFilter& filter) {
        if (!filter.includeTriggers && f->IsSensor()) return false;
        return !filter.ignore || !IsWithin(RecOf(f)->comp->gameObject(), filter.ignore);
    }
};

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

Collider2D* Physics2D::OverlapPoint(Vec2 point, const QueryFilter& filter) {
    impl_->prepareQuery();
    struct Query : b2QueryCallback {
        b2Vec2 p;
        const QueryFilter* filter;
        Collider2D* found = nullptr;
        bool ReportFixture(b2Fixture* f) override {
            if (Impl::Accept(f, *filter) && f->TestPoint(p)) found = Impl::RecOf(f)->comp;
            // Returning false ends the query, so the first accepted fixture that holds the point
            // wins.
            return found == nullptr;
        }
    } q;
    q.p = {point.x, point.y};
    q.filter = &filter;
    b2AABB box;
    // The tiny box only finds candidates; TestPoint decides.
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

    // The half extents are kept at the slop or above, so a size of zero still gives a box with
    // some area. A negative size counts as positive.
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
            // The separation is measured between the bare outlines, while Box2D adds a skin of
            // each shape's radius, so a gap up to both radii still touches. The gap along the
            // faces can fall short of the true distance near corners, so a large one proves a miss
            // and a negative one a hit, but what lies between goes to b2TestOverlap.
            float sep =
                angle == 0 ? UprightBoxSeparation(mid, half, p, xo) : FaceSeparation(box(), xf, p, xo);
            if (sep > b2_polygonRadius + p.m_radius + kMargin) return false;
            if (sep < -kMargin) return true;
        } else if (other->GetType() == b2Shape::e_circle && angle == 0) {
            // The centre's distance from the box's core against both skins.
            const auto& c = *static_cast<const b2CircleShape*>(other);
            b2Vec2 at = b2Mul(xo, c.m_p);
            // Each is zero while the centre lies within the box's span on that axis. With half
            // extents 1 around the origin and a circle at (4, 5) they are 3 and 4, so d is 5.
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
        // A count of 0 marks a fixture that is not a polygon, and a turned box cannot use the
        // upright test, so both take the general way.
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
            // A collider made of several pieces is listed once, and its other pieces skip the
            // shape test after the first hit.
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
    // Looks at the flags alone, which spares the walk over all colliders that other queries make.
    if (!m.world.IsLocked() && (!m.synced || m.structureDirty || Transform::changeCount() != m.syncedChanges))
        m.prepareQuery();
    auto it = impl_->colliderOf.find(const_cast<Collider2D*>(&collider));
    if (it == impl_->colliderOf.end()) return false;
    ColliderRec& r = *it->second;
    // Placements are reused until a sync or step moves the epoch on, so many tests against one
    // collider place its polygons once.
    if (r.placedAt != m.poseEpoch || r.placed.size() != r.fixtures.size()) {
        // Entries for circles keep a count of 0, which sends touches to the fixture itself.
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
    // Also the answer for a collider that is switched off, as it has no fixtures to test.
    return false;
}

RaycastHit Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, const QueryFilter& filter) {
    impl_->prepareQuery();
    float len = std::sqrt(direction.sqrMagnitude());
    // Checked before the division by len. The empty hit means nothing was struck.
    if (len <= 0 || distance <= 0) return {};
    b2Vec2 p1(origin.x, origin.y);
    // Only the way the direction points matters, not its length: (0, 2) with distance 5 ends 5
    // above the origin.
    b2Vec2 p2 = p1 + (distance / len) * b2Vec2(direction.x, direction.y);
    struct Cast : b2RayCastCallback {
        const QueryFilter* filter;
        RaycastHit hit;
        // Box2D's fractions run from 0 to 1, so the first accepted hit is always nearer than this.
        float fraction = 2;
        float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float frac) override {
            // Tells Box2D to pass over this fixture and go on with the ray at its present length.
            if (!Impl::Accept(f, *filter)) return -1;
            if (frac < fraction) {
                fraction = frac;
                hit.collider = Impl::RecOf(f)->comp;
                hit.point = ToVec(point);
                hit.normal = ToVec(normal);
            }
            // Cuts the ray off at this hit. Fixtures come in no order of distance, so this leaves
            // only nearer ones to be found.
            return frac;
        }
    } cast;
    cast.filter = &filter;
    impl_->world.RayCast(&cast, p1, p2);
    // The fraction is of the whole ray: 0.25 of a distance of 8 gives 2.
    if (cast.hit) cast.hit.distance = cast.fraction * distance;
    return cast.hit;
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
// reads zero then.
b2Timer::b2Timer() {}

void b2Timer::Reset() {}

float b2Timer::GetMilliseconds() const {
    return 0.0f;
}
