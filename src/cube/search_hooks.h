#pragma once
// Seams of the search driver. The solver itself never changes them; tests and
// tools replace them to drive the deadline or to watch the order of the search.
#include <ctime>

class cube;

// The processor clock the search reads for its deadline (clock by default).
extern clock_t (*kq7_clock)();

// clock() reports a failure as (clock_t)-1. Where clock_t has 32 bits, as on
// the controller, that is also a genuine reading once in every 2^32 ticks
// (71.6 minutes of processor time), and a clock that advances in scheduler
// ticks holds it for a whole tick (10 ms: several hundred orientation steps
// on the controller). So the search takes the clock for failed only after
// this many readings of -1 in a row; then it ends with the best answer found.
constexpr int kq7_clock_failures = 4096;

// Called, when set, before every orientation step of the search with the
// path cube (its list holds the pre-moves) and the orientation (f0, f1).
extern void (*kq7_search_probe)(const cube& path, int f0, int f1);
