// Solution quality of the search per time budget: seeded uniformly random
// legal cubes, solved with cube::solve(t); prints per budget the mean and the
// largest answer length, the mean processor time and the pre-move depth the
// search reached (the depth of its last orientation step), the orientation
// steps and the search's readings of the processor clock and of the real time.
//
// With --step-us X the search runs on a simulated processor clock that
// advances X microseconds per orientation step (the clock reading included),
// so a budget gives the answer a processor of that speed would get, on any
// machine and whatever its load (the controller's estimate in bench/RESULTS.md).
#include <CLI/CLI.hpp>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "cube/cube.h"
#include "cube/search_hooks.h"
#include "sim/random_cube.h"
#include "search_workload.h"

namespace {

int last_depth = 0;
long steps = 0;
void probe(const cube& path, int, int) {
  last_depth = path.mv_n;
  ++steps;
}

// The simulated processor clock: step_us microseconds per orientation step
// taken so far (clock() ticks are microseconds here, as on the controller).
double step_us = 0;
clock_t simulated_clock() { return static_cast<clock_t>(static_cast<double>(steps) * step_us); }

// The clock the search reads (real or simulated), counting its readings.
clock_t (*base_clock)() = clock;
long readings = 0;
clock_t counted_clock() {
  ++readings;
  return base_clock();
}

// The real time the search reads in place of the processor clock, counted.
uint64_t (*base_wall)() = nullptr;
long wall_readings = 0;
uint64_t counted_wall() {
  ++wall_readings;
  return base_wall();
}

struct run {
  int cubes;
  int ms;
};

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Mean answer length of the search per time budget"};
  std::vector<std::string> run_args = {"1000:0", "1000:10", "1000:75", "100:1000", "100:3000"};
  uint64_t seed = 1;
  app.add_option("--run", run_args, "cubes:budget_ms, repeatable (default: the full set)");
  app.add_option("--seed", seed, "seed of the random cubes");
  app.add_option("--step-us", step_us, "simulated processor time per orientation step (0: the real clock)")
      ->check(CLI::NonNegativeNumber);
  CLI11_PARSE(app, argc, argv);

  std::vector<run> runs;
  for (const std::string& s : run_args) {
    run r{};
    if (std::sscanf(s.c_str(), "%d:%d", &r.cubes, &r.ms) != 2 || r.cubes <= 0 || r.ms < 0) {
      std::fprintf(stderr, "bad --run %s (want cubes:ms)\n", s.c_str());
      return 2;
    }
    runs.push_back(r);
  }

  static_assert(CLOCKS_PER_SEC == 1000000, "the simulated clock counts microseconds");
  bind_tables();
  kq7_search_probe = probe;
  if (step_us > 0) base_clock = simulated_clock;
  kq7_clock = counted_clock;
  // The real time bounds the real processor clock only.
  if (step_us == 0) kq7_wall_bounds = counted_clock;
  base_wall = kq7_wall_clock;
  if (base_wall != nullptr) kq7_wall_clock = counted_wall;
  std::printf("| budget (ms) | cubes | mean length | max length | mean CPU time (ms) | mean depth | max depth | steps per cube | clock readings per cube | real-time readings per cube |\n");
  std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  std::fflush(stdout);
  for (const run& r : runs) {
    // The same cubes for every budget with the same count.
    std::mt19937_64 rng(seed);
    long total = 0, cpu = 0, depth = 0;
    steps = 0;
    readings = 0;
    wall_readings = 0;
    int longest = 0, deepest = 0;
    time_t shown = time(nullptr);
    for (int i = 0; i < r.cubes; ++i) {
      cube c = random_cube(rng);
      const cube before = c;
      const clock_t t0 = base_clock();
      c.solve(r.ms);
      cpu += base_clock() - t0;
      cube check = before;
      for (int k = 0; k < c.mv_n; ++k) check.rot(c.mv_f[k], c.mv_r[k]);
      if (!check.is_solved()) {
        std::fprintf(stderr, "cube %d at %d ms: the answer does not solve it\n", i, r.ms);
        return 1;
      }
      total += c.mv_n;
      if (c.mv_n > longest) longest = c.mv_n;
      depth += last_depth;
      if (last_depth > deepest) deepest = last_depth;
      if (time(nullptr) - shown >= 5) {
        shown = time(nullptr);
        std::fprintf(stderr, "  %d ms: %d of %d cubes, mean %.2f\n", r.ms, i + 1, r.cubes,
                     static_cast<double>(total) / (i + 1));
      }
    }
    std::printf("| %d | %d | %.2f | %d | %.1f | %.2f | %d | %.0f | %.0f (%.2f %%) | %.0f |\n", r.ms, r.cubes,
                static_cast<double>(total) / r.cubes, longest,
                1000.0 * static_cast<double>(cpu) / CLOCKS_PER_SEC / r.cubes,
                static_cast<double>(depth) / r.cubes, deepest, static_cast<double>(steps) / r.cubes,
                static_cast<double>(readings) / r.cubes, 100.0 * static_cast<double>(readings) / static_cast<double>(steps),
                static_cast<double>(wall_readings) / r.cubes);
    std::fflush(stdout);
  }
  return 0;
}
