#pragma once
// The physics module's own state, shared by the files that carry out its parts.
#include <box2d/box2d.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine::physics_detail {

using BodyType = Rigidbody2D::BodyType;

struct Pose {
    b2Vec2 p;
    float angle;
    friend bool operator==(const Pose& a, const Pose& b) { return a.p == b.p && a.angle == b.angle; }
};

inline Pose PoseOf(const Transform& t) {
    Vec3 p = t.position();
    return {{p.x, p.y}, t.eulerAngles().z * kDegToRad};
}
inline Pose PoseOf(const b2Body& b) {
    return {b.GetPosition(), b.GetAngle()};
}

inline Vec2 ToVec(b2Vec2 v) {
    return {v.x, v.y};
}

// A polygon fixture where it stands in the world, for many tests in a row.
struct WorldPolygon {
    int32 count = 0; // 0: not a polygon
    b2Vec2 v[b2_maxPolygonVertices], n[b2_maxPolygonVertices];
    b2Vec2 lo, hi;
    float radius = 0;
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

enum class Kind { Trigger, Enter, Stay, Exit };

struct BodyRec;

struct ColliderRec {
    Collider2D* comp = nullptr;
    // The concrete type, so a query can compare fields without a virtual call.
    const BoxCollider2D* box = nullptr;
    const PolygonCollider2D* polygon = nullptr;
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
    uint64_t placedAt = 0;
};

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

struct PairRec {
    ColliderRec* a = nullptr; // lower serial
    ColliderRec* b = nullptr;
    int count = 0;
    bool sensor = false;
    int beganStep = -1;
    std::vector<b2Contact*> contacts;
};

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

} // namespace engine::physics_detail

namespace engine {

struct Physics2D::Impl : b2ContactListener {
    using BodyRec = physics_detail::BodyRec;
    using ColliderRec = physics_detail::ColliderRec;
    using Event = physics_detail::Event;
    using Kind = physics_detail::Kind;
    using PairRec = physics_detail::PairRec;
    using Pose = physics_detail::Pose;
    using Side = physics_detail::Side;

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
    bool structureDirty = false;
    bool adopted = false;
    // Set by a sync, cleared by anything a later query could see differently.
    bool synced = false;
    uint64_t syncedChanges = 0; // Transform::changeCount() at that sync
    uint64_t poseEpoch = 1;     // moves on at every sync and step: fixtures may stand elsewhere
    World* host = nullptr;

    Impl();
    static ColliderRec* RecOf(b2Fixture* f) {
        return reinterpret_cast<ColliderRec*>(f->GetUserData().pointer);
    }
    static BodyRec* RecOf(b2Body* b) { return reinterpret_cast<BodyRec*>(b->GetUserData().pointer); }

    // --- bookkeeping (Physics2D.cpp)

    void add(Component& c);
    void remove(Component& c);
    void adopt(World& w);
    BodyRec& bodyRecFor(GameObject& o);
    void destroyBody(BodyRec& b);
    void releaseIfUnused(BodyRec& b);
    static GameObject& OwnerOf(Collider2D& c);

    // --- fixtures (Physics2DFixtures.cpp)

    void drop(ColliderRec& r);
    // Where the collider's object sits in its body's frame, and its scale.
    static std::pair<Pose, Vec2> Placement(const Collider2D& c, const BodyRec& b);
    void build(ColliderRec& r, BodyRec& b);
    bool needsRebuild(ColliderRec& r);

    // --- bodies (Physics2DBodies.cpp)

    void ensureBody(BodyRec& b);
    void applySettings(BodyRec& b);
    void syncPose(BodyRec& b);
    // Brings Box2D up to what the components and transforms say now.
    void sync();

    // --- the step (Physics2DStep.cpp)

    void fixedStep(World& w, float dt);
    void writeBack(BodyRec& b, Pose p);

    // --- contacts (Physics2DContacts.cpp)

    Side SideOf(ColliderRec& r);
    // Contact points and the normal from pair.a towards pair.b.
    static void Points(b2Contact* c, const PairRec& p, std::vector<Vec2>& out, Vec2& normal);
    void BeginContact(b2Contact* c) override;
    void EndContact(b2Contact* c) override;
    // Two bodies that physics may not move still report their contact but do
    // not push each other.
    void PreSolve(b2Contact* c, const b2Manifold*) override;
    void dispatch();
    static void Send(GameObject& o, Kind kind, const Collision& c);
    static void deliver(const Event& e, const Side& self, const Side& other, Vec2 normal);

    // --- queries (Physics2DQueries.cpp)

    // A query right after another sees the same world unless a transform
    // moved, something was added, removed, shown or hidden (all flagged), or a
    // collider's own fields were written (checked here, cheaply).
    bool unchangedSinceSync() const;
    static bool SameAsBuilt(const ColliderRec& r);
    void prepareQuery();
    static bool Accept(b2Fixture* f, const QueryFilter& filter);
};

} // namespace engine
