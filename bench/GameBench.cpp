// Whole-game benchmarks: a headless race frame, and a software-rendered
// 1080x1920 frame in the middle of a race.
#include <benchmark/benchmark.h>

#include "engine/render/Renderer.h"
#include "game/HeadlessGame.h"

namespace {

void BM_HeadlessRaceFrame(benchmark::State& state) {
    HeadlessGame g;
    g.seconds(12); // the race is under way, traffic on the road
    for (auto _ : state) g.frames(1);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeadlessRaceFrame)->Unit(benchmark::kMicrosecond);

void BM_RenderedRaceFrame(benchmark::State& state) {
    HeadlessGameOptions o;
    o.drawing = true;
    HeadlessGame g(o);
    g.seconds(12);
    engine::Renderer* r = g.engine().renderer();
    for (auto _ : state) r->render(g.world());
}
BENCHMARK(BM_RenderedRaceFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
