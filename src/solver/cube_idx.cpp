#include "solver/cube_idx.h"

#include "cube/check.h"
#include "cube/cube.h"
#include "cube/remap.h"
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
  int idx = 0;

  // Each digit counts the free locations below the piece (3 orientations per
  // corner location, 2 per edge location); the first piece is the most
  // significant digit.
  int cn = sm.cn[s] - sm.cn[s + 1];
  KQ7_ASSERT(0 <= cn && cn <= 3);
  int ctaken[3];
  for (int j = 0; j < cn; ++j) {
    int k = sm.cn[s] - 1 - j;
    int cm = 3 * (sm.cn[s] - j);  // shadows the geometry cm: the assertion text names it so
    int ii = ccode[rm.fmap(sm.cp0[k])][rm.fmap(sm.cp1[k])];
    for (int u = 0; u < j; ++u)
      if (ctaken[u] < ii) ii -= 3;
    KQ7_ASSERT(0 <= ii && ii < cm);
    ctaken[j] = ii;
    idx = idx * cm + ii;
  }

  int en = sm.en[s] - sm.en[s + 1];
  KQ7_ASSERT(0 <= en && en <= 3);
  int etaken[3];
  for (int j = 0; j < en; ++j) {
    int k = sm.en[s] - 1 - j;
    int em = 2 * (sm.en[s] - j);
    int ii = ecode[rm.fmap(sm.ep0[k])][rm.fmap(sm.ep1[k])];
    for (int u = 0; u < j; ++u)
      if (etaken[u] < ii) ii -= 2;
    KQ7_ASSERT(0 <= ii && ii < em);
    etaken[j] = ii;
    idx = idx * em + ii;
  }

  // In the last stage the location of the last edge (bit 1) follows from the
  // permutation parity.
  if (s == 3) idx = (idx & 1) | ((idx >> 2) << 1);

  int sz = sm.sz[s];
  int ind = sz - 1 - idx;
  KQ7_ASSERT(0 <= ind && ind < sz);
  return ind;
}
