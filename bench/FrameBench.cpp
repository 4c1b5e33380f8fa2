// One headless frame of a busy road: objects with colliders that behaviours
// move every frame and that each run a routine, on a world with physics.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace {

using namespace engine;

// Drifts down and wraps around, weaving a little, so contacts keep starting and ending.
struct Weaver : Component {
    float phase = 0;
    int ticks = 0;
    void Start() override { StartCoroutine(Tick()); }
    void Update() override {
        phase += deltaTime();
        Vec3 p = transform().position();
        p.y -= 6 * deltaTime();
        if (p.y < -20) p.y += 40;
        p.x += std::sin(phase * 3) * 0.05f;
        transform().setPosition(p);
    }
    Routine Tick() {
        for (;;) {
            co_await NextFrame{};
            ++ticks;
        }
    }
};

void BM_HeadlessFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Physics2D physics;
    World world;
    world.addModule(&physics);
    for (int i = 0; i < count; ++i) {
        GameObject& o = world.CreateObject("obj" + std::to_string(i));
        o.setTag(i % 4 == 0 ? "enemy" : "wall");
        o.transform().setPosition(
            {static_cast<float>(i % 10) * 1.1f - 5, static_cast<float>(i / 10) * 2.0f - 20, 0});
        if (i % 3 == 0) {
            o.AddComponent<CircleCollider2D>().radius = 0.45f;
        } else {
            auto& b = o.AddComponent<BoxCollider2D>();
            b.size = {0.9f, 1.6f};
            b.isTrigger = i % 3 == 2;
        }
        if (i % 4 == 0) o.AddComponent<Rigidbody2D>().bodyType = Rigidbody2D::BodyType::Kinematic;
        o.AddComponent<Weaver>().phase = static_cast<float>(i);
    }
    world.AwakePending();
    for (int i = 0; i < 60; ++i)
        world.step(1.0f / 60); // settle into steady contacts
    for (auto _ : state)
        world.step(1.0f / 60);
    state.counters["objects"] = count;
}
BENCHMARK(BM_HeadlessFrame)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace
