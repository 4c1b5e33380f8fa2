// Contacts: Box2D's begin and end turned into the trigger and collision
// messages the objects receive.

#include <box2d/box2d.h>

#include "engine/physics/Physics2DImpl.h"

namespace engine {

using namespace physics_detail;

// Turns Box2D's contact callbacks into messages for game objects. BeginContact and EndContact
// count the touching fixtures of each collider pair in pairs, and queue an event when the first
// contact starts or, for solid pairs, when the last one ends. Handlers are not called from inside
// these callbacks: dispatch later takes the queue, adds a Stay for each solid pair that began in
// an earlier step, and delivers every event to both sides. Since handlers may destroy objects,
// each side is captured with life watches and a copy of its tag, and deliver checks the watches
// before it uses the object pointers.
auto Physics2D::Impl::SideOf(ColliderRec& r) -> Side {
    Side s;
    s.collider = r.comp;
    s.obj = &r.comp->gameObject();
    s.life = s.obj->watch();
    s.tag = s.obj->tag();
    if (r.body) {
        if (r.body->obj != s.obj) {
            s.bodyObj = r.body->obj;
            s.bodyLife = r.body->life;
        }
        s.rb = r.body->rb;
        s.rbLife = r.body->life;
    }
    return s;
}

// Appends to out, so a pair with several contacts gathers all their points, while normal keeps the
// last one. For sensors normal is left as it was.
void Physics2D::Impl::Points(b2Contact* c, const PairRec& p, std::vector<Vec2>& out, Vec2& normal) {
    b2Fixture* fa = c->GetFixtureA();
    b2Fixture* fb = c->GetFixtureB();
    if (fa->IsSensor() || fb->IsSensor()) {
        // Sensors have no manifold: take the middle of the overlap of the bounds.
        b2AABB a, b;
        fa->GetShape()->ComputeAABB(&a, fa->GetBody()->GetTransform(), c->GetChildIndexA());
        fb->GetShape()->ComputeAABB(&b, fb->GetBody()->GetTransform(), c->GetChildIndexB());
        // With bounds from 0 to 2 and from 1 to 5 on x, lo is 1, hi is 2 and the point lies at
        // 1.5.
        b2Vec2 lo = b2Max(a.lowerBound, b.lowerBound), hi = b2Min(a.upperBound, b.upperBound);
        out.push_back(ToVec(0.5f * (lo + hi)));
        return;
    }
    b2WorldManifold wm;
    c->GetWorldManifold(&wm);
    for (int i = 0; i < c->GetManifold()->pointCount; ++i)
        out.push_back(ToVec(wm.points[i]));
    // Box2D's normal runs from fixture A to B, but the pair is ordered by serial, so it is flipped
    // when A belongs to p.b.
    b2Vec2 n = RecOf(fa) == p.a ? wm.normal : -wm.normal;
    normal = ToVec(n);
}

void Physics2D::Impl::BeginContact(b2Contact* c) {
    ColliderRec* a = RecOf(c->GetFixtureA());
    ColliderRec* b = RecOf(c->GetFixtureB());
    // The lower serial goes first, so both fixture orders lead to the same pair.
    if (a->serial > b->serial) std::swap(a, b);
    PairRec& p = pairs[{a->serial, b->serial}];
    p.contacts.push_back(c);
    // A concave collider has several fixtures: if two of its triangles touch the same box, the
    // first contact raises the event and the second only raises the count.
    if (p.count++ > 0) return;
    p.a = a;
    p.b = b;
    p.sensor = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
    p.beganStep = step;
    Event e{p.sensor ? Kind::Trigger : Kind::Enter, SideOf(*a), SideOf(*b), {}, {}};
    Points(c, p, e.points, e.normal);
    queue.push_back(std::move(e));
}

// Also runs when drop destroys a touching fixture. SideOf still reads the record's body then, so
// drop may clear it only afterwards.
void Physics2D::Impl::EndContact(b2Contact* c) {
    ColliderRec* a = RecOf(c->GetFixtureA());
    ColliderRec* b = RecOf(c->GetFixtureB());
    if (a->serial > b->serial) std::swap(a, b);
    auto it = pairs.find({a->serial, b->serial});
    if (it == pairs.end()) return;
    PairRec& p = it->second;
    p.contacts.erase(std::remove(p.contacts.begin(), p.contacts.end(), c), p.contacts.end());
    if (--p.count > 0) return;
    if (!p.sensor) queue.push_back(Event{Kind::Exit, SideOf(*a), SideOf(*b), {}, {}});
    pairs.erase(it);
}

void Physics2D::Impl::PreSolve(b2Contact* c, const b2Manifold*) {
    if (!RecOf(c->GetFixtureA()->GetBody())->dynamic() && !RecOf(c->GetFixtureB()->GetBody())->dynamic())
        c->SetEnabled(false);
}

void Physics2D::Impl::dispatch() {
    std::vector<Event> batch;
    // Events that handlers cause, such as an Exit from a destroyed fixture, land in the emptied
    // queue and wait for the next dispatch.
    batch.swap(queue);
    // All Stay events are built before anything is delivered, because a handler may change pairs.
    for (auto& [key, p] : pairs) {
        if (p.sensor || p.beganStep == step || p.contacts.empty()) continue;
        Event e{Kind::Stay, SideOf(*p.a), SideOf(*p.b), {}, {}};
        for (b2Contact* c : p.contacts)
            Points(c, p, e.points, e.normal);
        batch.push_back(std::move(e));
    }
    for (const Event& e : batch) {
        deliver(e, e.a, e.b, e.normal);
        deliver(e, e.b, e.a, e.normal * -1.0f);
    }
}

void Physics2D::Impl::Send(GameObject& o, Kind kind, const Collision& c) {
    auto& comps = o.components();
    size_t n = comps.size(); // not those its handlers add
    // The second bound matters when a handler removes components and the list shrinks.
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

void Physics2D::Impl::deliver(const Event& e, const Side& self, const Side& other, Vec2 normal) {
    if (self.life.expired() || !self.obj->activeInHierarchy()) return;
    // A collider switched off by an earlier handler of this step hears no more of it.
    if (e.kind != Kind::Exit && !self.collider->enabled) return;
    Collision c;
    // If the other object is gone, the receiver still gets its tag, copied when the event was
    // made.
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
    // Checked after the first Send, whose handlers may have destroyed or hidden the body's object.
    // bodyObj is null when both are the same object, so nobody is told twice.
    if (self.bodyObj && !self.bodyLife.expired() && self.bodyObj->activeInHierarchy())
        Send(*self.bodyObj, e.kind, c);
}

} // namespace engine
