#pragma once
// Seams of the search driver. The solver itself never changes them; tests and
// tools replace them to drive the deadline or to watch the order of the search.
#include <ctime>

class cube;

// The processor clock the search reads for its deadline (clock by default).
extern clock_t (*kq7_clock)();

// Called, when set, before every orientation step of the search with the
// path cube (its list holds the pre-moves) and the orientation (f0, f1).
extern void (*kq7_search_probe)(const cube& path, int f0, int f1);
