// Runs the benchmark's orientation steps (the search's piece form; the
// sticker form with --stickers, the plain one with --plain) a fixed number of
// times, for instruction counts under valgrind --tool=callgrind
// --toggle-collect='run_steps*' (only the steps are counted, not the set-up)
// or the emulator (scripts/arm_steps.sh), and prints the processor time per
// step of the runs (on the controller: its time per orientation step, with
// --clock as the search takes it).
#include <CLI/CLI.hpp>
#include <cstdio>
#include <ctime>

#include "search_workload.h"

int main(int argc, char** argv) {
  CLI::App app{"Orientation steps of the search, for instruction counts"};
  bool plain = false;
  bool stickers = false;
  bool with_clock = false;
  bool census = false;
  int reps = 1;
  int cubes = 20;
  int groups = 20;
  int skip = 262;
  app.add_flag("--plain", plain, "use the plain stage solve of the tests");
  app.add_flag("--stickers", stickers, "use the sticker form of the stage solve (cube::solve)");
  app.add_flag("--clock", with_clock, "read the clock after every step, as the search does");
  app.add_flag("--stages", census, "print where the steps end (the stage that went past the limit) instead");
  app.add_option("--reps", reps, "runs over the workload")->check(CLI::PositiveNumber);
  app.add_option("--cubes", cubes, "random cubes in the workload")->check(CLI::PositiveNumber);
  app.add_option("--groups", groups, "pre-move sequences per cube")->check(CLI::PositiveNumber);
  app.add_option("--skip", skip, "pre-move sequences skipped first (262: start at depth 3)")
      ->check(CLI::NonNegativeNumber);
  CLI11_PARSE(app, argc, argv);

  const auto w = record_steps(cubes, skip, groups, 1);
  if (census) {
    const stage_census c = census_stages(w);
    const double n = static_cast<double>(c.steps);
    std::printf("%ld orientation steps\n", c.steps);
    for (int s = 0; s < 4; ++s)
      std::printf("stage %d: record read in %.1f %% of the steps (%.2f moves each), past the limit in %.1f %%\n", s,
                  100.0 * static_cast<double>(c.read[s]) / n,
                  c.read[s] ? static_cast<double>(c.moves[s]) / static_cast<double>(c.read[s]) : 0.0,
                  100.0 * static_cast<double>(c.end[s]) / n);
    for (int s = 0; s < 4; ++s) {
      std::printf("stage %d: merges saved at most %d moves; past the limit by room before it:", s, c.shrink[s]);
      for (int r = 0; r < 20; ++r)
        if (c.room[s][r]) std::printf(" %d: %.1f %%", r, 100.0 * static_cast<double>(c.room[s][r]) / n);
      std::printf("\n");
    }
    for (int s = 0; s < 4; ++s)
      if (c.end[s])
        std::printf("stage %d: past the limit and refused unread (first move off the list's last axis) in %.1f %% of "
                    "the steps; moves left unread per past-limit record: %.2f\n",
                    s, 100.0 * static_cast<double>(c.refused_unread[s]) / n,
                    static_cast<double>(c.moves_unread[s]) / static_cast<double>(c.end[s]));
    std::printf("within the limit: %.2f %%\n", 100.0 * static_cast<double>(c.end[4]) / n);
    return c.end[5] == 0 ? 0 : 1;
  }
  long total = 0;
  const clock_t t0 = clock();
  const step_form form = plain ? step_form::plain : stickers ? step_form::stickers : step_form::pieces;
  for (int i = 0; i < reps; ++i) total += run_steps(w, form, with_clock);
  const double us = 1e6 * static_cast<double>(clock() - t0) / CLOCKS_PER_SEC;
  const long steps = static_cast<long>(reps) * 24 * static_cast<long>(w.size());
  std::printf("%ld orientation steps (%d runs of %zu), checksum %ld\n", steps, reps, w.size() * 24, total);
  std::printf("%.2f us of processor time per step\n", us / static_cast<double>(steps));
  return 0;
}
