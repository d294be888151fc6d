// Cost of recovering an answer from its move count (the doctor's turning
// check): seeded uniformly random legal cubes are solved with cube::solve(t)
// as a solve request does, then the search is replayed with the answer's
// length until it keeps a shorter result or reaches the cap. Prints per cube
// the answers of that length it collected, where the solver's own answer was
// among them, the steps and the processor time of the replay.
//
// With --step-us X the solver's search runs on a simulated clock of X
// microseconds per orientation step (22.1: the controller's estimate; 0.3: a
// fast PC, 10 million steps in 3 s), so its answer is the one a processor of
// that speed gets.
//
// With --check the robot turns the answer with one face reversed (the face of
// its first quarter turn) and the turning check runs on the replay's
// answers, as the doctor's does: named when the mistake is among the fits;
// else the doctor, where the cap ended the replay, asks for the answer's data
// file, and where it did not, it would blame the cube (counted as misled).
// Its time is the replay's and the check's, with the search of the ways of
// turning where no named mistake fits.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

#include "doctor/turning/answer_replay.h"
#include "doctor/turning/convention_search.h"
#include "doctor/turning/turn_check.h"
#include "sim/robot_sim.h"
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
  bool check = false;
  app.add_flag("--check", check, "Make a turning mistake and run the turning check on the replay's answers");
  CLI11_PARSE(app, argc, argv);
  int named = 0, asks = 0, misled = 0;
  double worst_check_ms = 0;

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
    if (check) {
      std::vector<robot_move> told;
      for (int j = 0; j < c.mv_n; ++j) told.push_back({c.mv_f[j], c.mv_r[j]});
      const auto q = std::find_if(told.begin(), told.end(), [](const robot_move& m) { return m.turn != 2; });
      const turn_mistake mistake{turn_kind::reverse, q->face, 0};
      cube after = scanned;
      apply_moves(after, as_turned(mistake, told));
      net_letters centres{};
      for (int f = 0; f < 6; ++f) centres[9 * f + 8] = "ROYGBW"[f];
      const clock_t c0 = std::clock();
      const turn_check t = check_turning(scanned, letters_of(scanned, centres), r.answers, letters_of(after, centres));
      // No named mistake fits: the doctor searches the ways of turning.
      if (t.fits.empty() && !r.answers.empty()) find_conventions(scanned, r.answers, t.target);
      const double check_ms = 1000.0 * static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
      worst_check_ms = std::max(worst_check_ms, ms + check_ms);
      if (std::any_of(t.fits.begin(), t.fits.end(), [&](const turn_fit& f) { return f.mistake == mistake; })) ++named;
      else if (r.capped) ++asks;
      else ++misled;
    }
    worst_ms = std::max(worst_ms, ms);
    total_ms += ms;
    std::printf("| %d | %d | %ld | %zu | %s | %ld | %s | %.0f |\n", k + 1, c.mv_n, solver_steps, r.answers.size(),
                at > 0 ? std::to_string(at).c_str() : "missing", r.steps,
                r.shorter ? "shorter result" : r.capped ? "cap" : "search end", ms);
    std::fflush(stdout);
  }
  std::printf("\nsolver's answer recovered: %d of %d; replay CPU time mean %.0f ms, worst %.0f ms (cap %ld steps)\n",
              found, cubes, total_ms / cubes, worst_ms, cap);
  if (check)
    std::printf("turning check: mistake named %d, the doctor asks for the data file %d, misled %d; replay and "
                "check worst %.0f ms\n",
                named, asks, misled, worst_check_ms);
  return found == cubes ? 0 : 1;
}
