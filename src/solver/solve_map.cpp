#include "solver/solve_map.h"

#include "cube/check.h"

solve_map::solve_map() : cn{}, en{}, sz{}, cp0{}, cp1{}, cp2{}, ep0{}, ep1{} {
  cn[0] = KQ7_CORNERS;
  en[0] = KQ7_EDGES;
  int s = 0;
  // Stage 0: the block at the corner of faces 2, 1, 4.
  stage(s);
  adde(s, 2, 1);
  adde(s, 2, 4);
  adde(s, 1, 4);
  addc(s, 2, 1, 4);
  print(s);
  // Stage 1: the block at the corner of faces 2, 3, 5.
  stage(s);
  adde(s, 2, 3);
  adde(s, 2, 5);
  adde(s, 3, 5);
  addc(s, 2, 3, 5);
  print(s);
  // Stage 2: the rest of the two layers next to face 2.
  stage(s);
  adde(s, 4, 3);
  adde(s, 5, 1);
  addc(s, 2, 4, 3);
  addc(s, 2, 5, 1);
  print(s);
  // Stage 3: three corners and three edges of face 0.
  stage(s);
  adde(s, 0, 1);
  adde(s, 0, 3);
  adde(s, 0, 4);
  addc(s, 0, 1, 5);
  addc(s, 0, 3, 4);
  addc(s, 0, 4, 1);
  print(s);
  // The last corner and edge of face 0 follow from the others.
  stage(s);
  adde(s, 0, 5);
  addc(s, 0, 5, 3);
  KQ7_ASSERT(cn[s] == 0);
  KQ7_ASSERT(en[s] == 0);
}

void solve_map::stage(int& s) {
  KQ7_ASSERT(0 <= s && s <= 4);
  cn[s + 1] = cn[s];
  en[s + 1] = en[s];
  ++s;
}

void solve_map::addc(int s, int f0, int f1, int f2) {
  int i = --cn[s];
  KQ7_ASSERT(0 <= i && i < KQ7_CORNERS);
  cp0[i] = f0;
  cp1[i] = f1;
  cp2[i] = f2;
}

void solve_map::adde(int s, int f0, int f1) {
  int i = --en[s];
  KQ7_ASSERT(0 <= i && i < KQ7_EDGES);
  ep0[i] = f0;
  ep1[i] = f1;
}

// Number of positions of stage s-1: each piece, taken from the highest slot
// down, has 3 (corner) or 2 (edge) orientations on each location still free.
// The last stage's parity is fixed by the others, which halves its count.
void solve_map::print(int s) {
  KQ7_ASSERT(0 < s && s <= 4);
  int n = 1;
  for (int i = cn[s]; i < cn[s - 1]; ++i) n *= 3 * (i + 1);
  for (int i = en[s]; i < en[s - 1]; ++i) n *= 2 * (i + 1);
  if (s == 4) n /= 2;
  sz[s - 1] = n;
}

int solve_map::get_cn(int s) const {
  KQ7_ASSERT(0 <= s && s <= 4);
  return cn[s];
}

int solve_map::get_en(int s) const {
  KQ7_ASSERT(0 <= s && s <= 4);
  return en[s];
}

int solve_map::get_sz(int s) const {
  KQ7_ASSERT(0 <= s && s < 4);
  return sz[s];
}

int solve_map::get_cp0(int i) const {
  KQ7_ASSERT(0 <= i && i < KQ7_CORNERS);
  return cp0[i];
}

int solve_map::get_cp1(int i) const {
  KQ7_ASSERT(0 <= i && i < KQ7_CORNERS);
  return cp1[i];
}

int solve_map::get_cp2(int i) const {
  KQ7_ASSERT(0 <= i && i < KQ7_CORNERS);
  return cp2[i];
}

int solve_map::get_ep0(int i) const {
  KQ7_ASSERT(0 <= i && i < KQ7_EDGES);
  return ep0[i];
}

int solve_map::get_ep1(int i) const {
  KQ7_ASSERT(0 <= i && i < KQ7_EDGES);
  return ep1[i];
}
