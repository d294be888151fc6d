#include "solver/cube_idx.h"

#include "cube/check.h"
#include "cube/cube.h"
#include "cube/remap.h"
#include "solver/index_digits.h"
#include "solver/solve_map.h"

namespace {

// Marks pairs that no piece shows; any digit built from it is out of range.
constexpr int no_piece = 99;

}  // namespace

cube_idx::cube_idx(const cube& c, remap& r) : rm(r) {
  for (int a = 0; a < 6; ++a) {
    for (int b = 0; b < 6; ++b) {
      ccode[a][b] = no_piece;
      ecode[a][b] = no_piece;
    }
  }
  for (int i = 0; i < KQ7_CORNERS; ++i) {
    int f0 = rm.fmap(sm.cp0[i]);
    int f1 = rm.fmap(sm.cp1[i]);
    int f2 = rm.fmap(sm.cp2[i]);
    int a = c.corner(f0, f1);
    int b = c.corner(f1, f2);
    int d = c.corner(f2, f0);
    ccode[a][b] = 3 * i + 2;
    ccode[b][d] = 3 * i + 1;
    ccode[d][a] = 3 * i;
  }
  for (int i = 0; i < KQ7_EDGES; ++i) {
    int f0 = rm.fmap(sm.ep0[i]);
    int f1 = rm.fmap(sm.ep1[i]);
    int a = c.edge(f0, f1);
    int b = c.edge(f1, f0);
    ecode[a][b] = 2 * i + 1;
    ecode[b][a] = 2 * i;
  }
}

int cube_idx::index(int s) {
  KQ7_ASSERT(0 <= s && s < 4);
  // The pieces of stage s are the reference slots that it owns; ccode and
  // ecode give where each lies under this orientation.
  return stage_index_of_codes(
      s, sm.cn[s], sm.cn[s] - sm.cn[s + 1], sm.en[s], sm.en[s] - sm.en[s + 1], sm.sz[s],
      [this](int k) { return ccode[rm.fmap(sm.cp0[k])][rm.fmap(sm.cp1[k])]; },
      [this](int k) { return ecode[rm.fmap(sm.ep0[k])][rm.fmap(sm.ep1[k])]; });
}
