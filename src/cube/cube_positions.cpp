// Arrangement check: the search with no time allowance on a copy yields one
// four-stage solve; the arrangement is solvable exactly when that solve
// solves the copy.
#include "cube/cube.h"

int cube::valid_positions() {
  // The index needs a full set of pieces; without one there is no arrangement.
  if (!valid_pieces()) return 0;
  cube c;
  c.take_stickers(*this);
  c.solve(0);
  for (int i = 0; i < c.mv_n; ++i) c.rot(c.mv_f[i], c.mv_r[i]);
  return c.is_solved() ? 1 : 0;
}
