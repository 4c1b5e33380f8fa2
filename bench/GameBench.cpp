// Whole-game benchmarks: a headless race frame, and a software-rendered
// 1080x1920 frame in the middle of a race (road, 20 road objects, read-outs,
// mini map).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iterator>

#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "game/HeadlessGame.h"

namespace {

void BM_HeadlessRaceFrame(benchmark::State& state) {
    HeadlessGame g;
    g.seconds(12); // the race is under way, traffic on the road
    for (auto _ : state)
        g.frames(1);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeadlessRaceFrame)->Unit(benchmark::kMicrosecond);

// A busy moment: whatever the race has on the road at 12 s, made up to 20
// road objects (cars, trucks, cans, potholes, holes) spread over the view.
void FillTheRoad(HeadlessGame& g, size_t wanted) {
    engine::World& w = g.world();
    size_t have = 0;
    for (const char* tag : {"enemy", "truck", "petrol", "potholes", "hole"})
        have += w.FindAllWithTag(tag).size();
    const char* kinds[] = {"car_blue", "truck",      "car_green", "petrol",   "car_orange",
                           "pothole",  "car_purple", "hole",      "car_teal", "car_yellow"};
    for (size_t i = 0; have < wanted; ++i, ++have) {
        float x = -1.9f + 0.95f * static_cast<float>(i % 5);
        float y = 1.2f + 0.72f * static_cast<float>(i);
        w.Instantiate(w.assets().templ(kinds[i % std::size(kinds)]), {x, y, 0});
    }
}

void BM_RenderedRaceFrame(benchmark::State& state) {
    HeadlessGameOptions o;
    o.drawing = true;
    HeadlessGame g(o);
    g.seconds(12);
    FillTheRoad(g, 20);
    engine::Renderer* r = g.engine().renderer();
    r->render(g.world()); // sprites loaded once, as in a running game
    // KESTRUN_BENCH_SHOT=FILE.png: see the frame measured.
    if (const char* shot = std::getenv("KESTRUN_BENCH_SHOT")) r->saveScreenshot(shot);
    // A race's frames all differ; this one is drawn again each time as if so.
    for (auto _ : state) {
        r->invalidate();
        r->render(g.world());
    }
}
BENCHMARK(BM_RenderedRaceFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
