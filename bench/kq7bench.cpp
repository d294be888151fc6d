// Throughput of the search's inner step and of the search itself.
#include <benchmark/benchmark.h>

#include <ctime>
#include <random>

#include "cube/cube.h"
#include "sim/random_cube.h"
#include "search_workload.h"

namespace {

// 20 random cubes, 20 pre-move sequences of depth 3 each: 9600 steps.
const std::vector<step_group>& workload() {
  static const std::vector<step_group> w = record_steps(20, 262, 20, 1);
  return w;
}

void step_bench(benchmark::State& state, step_form form, bool with_clock) {
  const auto& w = workload();
  for (auto _ : state) benchmark::DoNotOptimize(run_steps(w, form, with_clock));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w.size()) * 24);
}

// One orientation step: work cube refill plus the stage solve, in the
// search's piece form, the sticker form and the plain form.
void BM_Step(benchmark::State& state) { step_bench(state, step_form::pieces, false); }
void BM_StepStickers(benchmark::State& state) { step_bench(state, step_form::stickers, false); }
void BM_StepPlain(benchmark::State& state) { step_bench(state, step_form::plain, false); }
// The same with a clock reading after every orientation (as the search made
// before it read the clock only when the deadline could have come).
void BM_StepWithClock(benchmark::State& state) { step_bench(state, step_form::pieces, true); }

void BM_Clock(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(clock());
}

// The arrangement check: one search with budget 0 and the replay.
void BM_ValidPositions(benchmark::State& state) {
  bind_tables();
  std::mt19937_64 rng(2);
  std::vector<cube> cubes;
  for (int i = 0; i < 256; ++i) cubes.push_back(random_cube(rng));
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(cubes[i++ & 255].valid_positions());
}

BENCHMARK(BM_Step)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepStickers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepWithClock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Clock);
BENCHMARK(BM_ValidPositions)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
