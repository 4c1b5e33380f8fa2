/*
 * Gives the physics tests a small world, helpers that fill it, and components that move objects
 * and record contacts. PhysicsTest joins a World to a Physics2D; make puts a Recorder on each
 * object, box and body add parts to it, and frames runs the world. Afterwards a test reads the
 * hits through rec. Parts are set up before frames is called, so that the first step already sees
 * them.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace phys_test {

using namespace engine;

// Writes down every contact step its object hears.
struct Recorder : Component {
    struct Hit {
        std::string kind, otherTag;
        // Not owned, and null when the other object is already destroyed. Compare it rather than
        // follow it if that object may have gone since.
        GameObject* other;
        Collider2D* own;
        std::vector<Vec2> contacts;
        Vec2 normal;
        Vec3 at; // where its own object was
    };
    std::vector<Hit> hits;
    // The position is read during the callback, so it tells where the object was at the event and
    // not where it ended up.
    void note(const char* kind, const Collision& c) {
        hits.push_back(
            {kind, c.tag(), c.gameObject, c.collider, c.contacts, c.normal, transform().position()});
    }
    void OnTriggerEnter2D(const Collision& c) override { note("trigger", c); }
    void OnCollisionEnter2D(const Collision& c) override { note("enter", c); }
    void OnCollisionStay2D(const Collision& c) override { note("stay", c); }
    void OnCollisionExit2D(const Collision& c) override { note("exit", c); }
    int count(const std::string& kind) const {
        int n = 0;
        for (auto& h : hits)
            n += h.kind == kind;
        return n;
    }
    // Folds runs of equal events: enter, stay, stay, exit gives enter, stay, exit. Use count or
    // hits.size() where repeats matter.
    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (auto& h : hits)
            if (out.empty() || out.back() != h.kind) out.push_back(h.kind);
        return out;
    }
};

// Game code that moves its object every frame, as the road and the cars do.
struct Mover : Component {
    Vec3 velocity;
    // Velocity is in units per second: 6 gives 0.1 in a frame of 1/60 s.
    void Update() override { transform().translate(velocity * deltaTime()); }
};

// Names parameterised cases after their `name` member.
struct ByName {
    template <class T> std::string operator()(const ::testing::TestParamInfo<T>& p) const {
        return p.param.name;
    }
};

struct PhysicsTest : ::testing::Test {
    Physics2D physics; // outlives the world
    // Holds a pointer to physics. Members are destroyed in reverse order, so it must stay declared
    // after it.
    World world;

    PhysicsTest() {
        RegisterPhysicsComponents();
        world.addModule(&physics);
    }

    // With a parent, the position is relative to that parent.
    GameObject& make(const std::string& name, const std::string& tag, Vec2 at, Transform* parent = nullptr) {
        GameObject& o = world.CreateObject(name, parent);
        o.setTag(tag);
        o.transform().setLocalPosition({at.x, at.y, 0});
        o.AddComponent<Recorder>();
        return o;
    }
    // Needs an object that has a Recorder, as those from make do; there is no null check.
    static Recorder& rec(GameObject& o) { return *o.GetComponent<Recorder>(); }
    static BoxCollider2D& box(GameObject& o, Vec2 size, bool trigger = false) {
        auto& c = o.AddComponent<BoxCollider2D>();
        c.size = size;
        c.isTrigger = trigger;
        return c;
    }
    static Rigidbody2D& body(GameObject& o, Rigidbody2D::BodyType type) {
        auto& rb = o.AddComponent<Rigidbody2D>();
        rb.bodyType = type;
        return rb;
    }
    // Wakes new components first, even when n is 0.
    void frames(int n) {
        world.AwakePending();
        for (int i = 0; i < n; ++i)
            world.step(1.0f / 60);
    }
};

} // namespace phys_test
