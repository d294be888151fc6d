// The stage solve: the four stages of the plan under one orientation, each
// one index, one table record, its moves appended (merging) and applied.
#include "cube/check.h"
#include "cube/cube.h"
#include "cube/remap.h"
#include "solver/cube_idx.h"
#include "solver/mtab.h"

bool cube::solve(remap& r, int limit, int s) {
  if (s > 3) return true;
  for (; s < 4; ++s) {
    cube_idx ci(*this, r);
    const int ind = ci.index(s);
    if (ind == 0) continue;  // stage already home: nothing appended, no limit test

    // 17 entries: the most a record of the largest size can hold, so no table
    // content can overrun them.
    int n = 0;
    int f[17];
    int t[17];
    if (!mt[s].moves(ind, n, f, t)) KQ7_ASSERT(false);  // tables hold no empty record

    // Plan faces to real faces; a turn keeps its sense under a whole-cube rotation.
    for (int k = 0; k < n; ++k) add_move(r.fmap(f[k]), t[k]);
    if (mv_n > limit) return false;
    // The last stage's moves are recorded, never applied.
    if (s < 3)
      for (int k = 0; k < n; ++k) rot(r.fmap(f[k]), t[k]);
  }
  return true;
}
