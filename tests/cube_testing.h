#pragma once
// Small helpers shared by the cube and solver tests.
#include <utility>
#include <vector>

#include "cube/cube.h"

using move_list = std::vector<std::pair<int, int>>;

// The cube's move list as (face, turn) pairs, first move first.
inline move_list list_of(const cube& c) {
  move_list l;
  for (int i = 0; i < c.mv_n; ++i) l.emplace_back(c.mv_f[i], c.mv_r[i]);
  return l;
}

// True when the two cubes hold the same 48 stickers.
inline bool same_stickers(const cube& a, const cube& b) {
  for (int f = 0; f < 6; ++f)
    for (int p = 0; p < 8; ++p)
      if (a.sticker[f][p] != b.sticker[f][p]) return false;
  return true;
}
