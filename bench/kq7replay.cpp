// Cost of recovering an answer from its move count (the doctor's turning
// check): seeded uniformly random legal cubes are solved with cube::solve(t)
// as a solve request does, then the search is replayed with the answer's
// length until it keeps a shorter result or reaches the cap. Prints per cube
// the answers of that length it collected, where the solver's own answer was
// among them, the steps and the processor time of the replay.
//
// With --step-us X the solver's search runs on a simulated clock of X
// microseconds per orientation step (22.1: the controller's estimate), so
// its answer is the one a processor of that speed gets.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

#include "doctor/turning/answer_replay.h"
#include "cube/cube.h"
#include "cube/search_hooks.h"
#include "sim/random_cube.h"
#include "solver/mtab.h"

namespace {

long steps = 0;
void probe(const cube&, int, int) { ++steps; }
double step_us = 0;
clock_t simulated_clock() { return static_cast<clock_t>(static_cast<double>(steps) * step_us); }

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Processor time and answers of the doctor's search replay"};
  int cubes = 5;
  int budget_ms = 3000;
  uint64_t seed = 1;
  long cap = replay_step_cap;
  app.add_option("--cubes", cubes, "random cubes")->check(CLI::PositiveNumber);
  app.add_option("--budget", budget_ms, "the solver's search budget in ms")->check(CLI::NonNegativeNumber);
  app.add_option("--seed", seed, "seed of the random cubes");
  app.add_option("--cap", cap, "orientation steps the replay may take")->check(CLI::PositiveNumber);
  app.add_option("--step-us", step_us, "simulated processor time per orientation step of the solver (0: real clock)")
      ->check(CLI::NonNegativeNumber);
  CLI11_PARSE(app, argc, argv);

  for (int s = 0; s < 4; ++s) mt[s].init(s);
  std::mt19937_64 rng(seed);
  std::printf("| cube | length | solver steps | answers collected | solver's answer is | replay steps | ended by | replay CPU ms |\n");
  std::printf("|---:|---:|---:|---:|---:|---:|---|---:|\n");
  double worst_ms = 0, total_ms = 0;
  int found = 0;
  for (int k = 0; k < cubes; ++k) {
    const cube scanned = random_cube(rng);
    cube c = scanned;
    steps = 0;
    kq7_search_probe = probe;
    if (step_us > 0) kq7_clock = simulated_clock;
    c.solve(budget_ms);
    kq7_search_probe = nullptr;
    kq7_clock = clock;
    const long solver_steps = steps;

    const clock_t t0 = std::clock();
    const answer_replay r = replay_answers(scanned, c.mv_n, cap);
    const double ms = 1000.0 * static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;
    int at = -1;
    for (std::size_t i = 0; i < r.answers.size() && at < 0; ++i) {
      bool same = static_cast<int>(r.answers[i].size()) == c.mv_n;
      for (int j = 0; same && j < c.mv_n; ++j)
        same = r.answers[i][j].face == c.mv_f[j] && r.answers[i][j].turn == c.mv_r[j];
      if (same) at = static_cast<int>(i) + 1;
    }
    if (at > 0) ++found;
    worst_ms = std::max(worst_ms, ms);
    total_ms += ms;
    std::printf("| %d | %d | %ld | %zu | %s | %ld | %s | %.0f |\n", k + 1, c.mv_n, solver_steps, r.answers.size(),
                at > 0 ? std::to_string(at).c_str() : "missing", r.steps,
                r.shorter ? "shorter result" : r.capped ? "cap" : "search end", ms);
    std::fflush(stdout);
  }
  std::printf("\nsolver's answer recovered: %d of %d; replay CPU time mean %.0f ms, worst %.0f ms (cap %ld steps)\n",
              found, cubes, total_ms / cubes, worst_ms, cap);
  return found == cubes ? 0 : 1;
}
