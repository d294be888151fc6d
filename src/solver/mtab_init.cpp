// Binding to the built-in tables, kept apart from mtab.cpp so that programs
// and tests that do not carry the table data still link the table access.
#include "cube/check.h"
#include "solver/mtab.h"
#include "solver/solve_map.h"

void mtab::init(int s) {
  KQ7_ASSERT(0 <= s && s < 4);
  bind(s, sm.get_sz(s), mtb[s], mtd[s]);
}
