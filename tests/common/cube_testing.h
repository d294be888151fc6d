#pragma once
// Small helpers shared by the cube and solver tests.
#include <utility>
#include <vector>

#include "cube/cube.h"
#include "cube/cube_map.h"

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

// True when the two cubes hold the same move list and the same stickers.
inline bool same_cube(const cube& a, const cube& b) { return list_of(a) == list_of(b) && same_stickers(a, b); }

// The sticker of face f0 at its corner with face f (and the face after f in
// f0's ring), and at its edge with face f.
inline unsigned char& cst(cube& c, int f0, int f) { return c.sticker[f0][cm.corner(f0, f)]; }
inline unsigned char& est(cube& c, int f0, int f) { return c.sticker[f0][cm.edge(f0, f)]; }

// A fixed scramble of nine turns.
inline void scramble(cube& c) {
  const int seq[][2] = {{0, 1}, {4, 2}, {1, -1}, {5, 1}, {2, 2}, {3, -1}, {4, 1}, {0, 2}, {5, -1}};
  for (auto& m : seq) c.rot(m[0], m[1]);
}

// Turns the corner of faces a, b and the face after b in a's ring in place.
inline void twist(cube& c, int a, int b) {
  const int m = cm.get_remap(a, b).fmap(5);
  unsigned char x = cst(c, a, b), y = cst(c, b, m), z = cst(c, m, a);
  cst(c, a, b) = z;
  cst(c, b, m) = x;
  cst(c, m, a) = y;
}
