// The solver for the process-level fault tests, with one internal check that
// fails inside the search: after 20000 orientation steps (well inside the
// search of a random cube, beyond the arrangement checks before it). It runs
// the same driver as kq7solver; only this main sets the search probe, and it
// records its priority calls as the recording build does.
#include "cube/check.h"
#include "cube/search_hooks.h"
#include "host/driver.h"
#include "priority_recorder.h"

namespace {

int steps = 0;

void count_step(const cube&, int, int) {
  ++steps;
  KQ7_ASSERT(steps < 20000);
}

}  // namespace

int main(int argc, char* argv[]) {
  record_priority_calls();
  kq7_search_probe = count_step;
  run_solver(argc, argv);
}
