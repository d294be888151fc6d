/*
 * Solves from stage s to 3: a stage's index picks a table sequence, which is recorded and then
 * turned on the stickers the next index is read from.
 */
#include "reference/stage_solve_ref.h"

#include "cube/check.h"
#include "cube/cube.h"
#include "cube/remap.h"
#include "solver/cube_idx.h"
#include "solver/mtab.h"

bool stage_solve_ref(cube& c, remap& r, int limit, int s) {
  if (s > 3) return true;
  for (; s < 4; ++s) {
    cube_idx ci(c, r);
    const int ind = ci.index(s);
    if (ind == 0) continue;
    int n = 0;
    int f[17];
    int t[17];
    if (!mt[s].moves(ind, n, f, t)) KQ7_ASSERT(false);
    for (int k = 0; k < n; ++k) c.add_move(r.fmap(f[k]), t[k]);
    if (c.mv_n > limit) return false;
    // Stage 3 is last, so its moves are only recorded.
    if (s < 3)
      for (int k = 0; k < n; ++k) c.rot(r.fmap(f[k]), t[k]);
  }
  return true;
}
