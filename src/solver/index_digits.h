#pragma once
// The digits of a stage position index, from the location codes of the
// stage's pieces: the one routine behind cube_idx::index and the stage
// solve's fast form, which differ only in how they find the codes.

#include "cube/check.h"

// Stage s owns the corner slots chi - cn .. chi - 1 and the edge slots
// ehi - en .. ehi - 1; corner(k) and edge(k) give the location code of the
// piece of slot k (corner 3 * slot + o, edge 2 * slot + o). Each digit counts
// the free locations below the piece (3 orientations per corner location, 2
// per edge location); the first piece, the highest slot, is the most
// significant digit. The result is sz - 1 - the number, so 0 means home.
// Always inlined: the fast form passes constant counts and gets each stage's
// loops unrolled.
template <class Corner, class Edge>
[[gnu::always_inline]] inline int stage_index_of_codes(int s, int chi, int cn, int ehi, int en, int sz,
                                                       Corner corner, Edge edge) {
  int idx = 0;

  KQ7_ASSERT(0 <= cn && cn <= 3);
  int ctaken[3];
#pragma GCC unroll 3
  for (int j = 0; j < cn; ++j) {
    const int cm = 3 * (chi - j);  // shadows the geometry cm: the assertion text names it so
    int ii = corner(chi - 1 - j);
    for (int u = 0; u < j; ++u)
      if (ctaken[u] < ii) ii -= 3;
    KQ7_ASSERT(0 <= ii && ii < cm);
    ctaken[j] = ii;
    idx = idx * cm + ii;
  }

  // The edges as the corners: a loop of their own, as the assertion texts
  // name the bound em, not cm.
  KQ7_ASSERT(0 <= en && en <= 3);
  int etaken[3];
#pragma GCC unroll 3
  for (int j = 0; j < en; ++j) {
    const int em = 2 * (ehi - j);
    int ii = edge(ehi - 1 - j);
    for (int u = 0; u < j; ++u)
      if (etaken[u] < ii) ii -= 2;
    KQ7_ASSERT(0 <= ii && ii < em);
    etaken[j] = ii;
    idx = idx * em + ii;
  }

  // In the last stage the location of the last edge (bit 1) follows from the
  // permutation parity.
  if (s == 3) idx = (idx & 1) | ((idx >> 2) << 1);

  const int ind = sz - 1 - idx;
  KQ7_ASSERT(0 <= ind && ind < sz);
  return ind;
}
