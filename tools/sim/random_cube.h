#pragma once
// Seeded random cubes for tests, benchmarks and tools: uniformly random legal
// arrangements (optionally with the pieces of the first stages home) and
// random move sequences.
#include <cstdint>
#include <random>

#include "cube/cube.h"

// Where every piece lies, in the slot numbering of the stage plan (sm).
// corner_tw[k]: which sticker of its location (0 first, 1 second, 2 third, in
// the turning sense) shows the first face of corner k. edge_fl[k]: 0 when the
// first face of edge k lies on its location's first sticker, 1 when flipped.
struct piece_layout {
  int corner_at[8];
  int corner_tw[8];
  int edge_at[12];
  int edge_fl[12];
};

// The solved layout: every piece home and unturned.
piece_layout home_layout();
// Stickers of a layout, read through the identity orientation.
cube cube_from_layout(const piece_layout& l);
// Finds every piece of a cube; false when the stickers do not form the 20
// pieces (the layout is then incomplete).
bool layout_of(const cube& c, piece_layout& l);
// True for layouts that face turns reach from the solved cube: permutation
// parities of corners and edges equal, corner twists sum to 0 mod 3 and edge
// flips to 0 mod 2 (both counted against the 0/2 axis, edges without a face
// on that axis against the 1/3 axis).
bool layout_legal(const piece_layout& l);

// What keeps a layout from being reached: the corner twists sum to
// twist (0, 1 or 2 thirds of a turn, mod 3), the edge flips to an odd number,
// or the corner and edge permutations differ in parity (two pieces swapped).
struct layout_faults {
  int twist = 0;
  bool flip = false;
  bool swap = false;
};
layout_faults faults_of(const piece_layout& l);

// A uniformly random legal layout in which the pieces of stages 0 .. home-1
// are home and unturned (home 0: any legal layout).
piece_layout random_layout(std::mt19937_64& rng, int home = 0);
cube random_cube(std::mt19937_64& rng, int home = 0);

// n random moves, no two consecutive on the same face, turns 1, 2, -1.
void random_moves(std::mt19937_64& rng, int n, int* f, int* r);
// The solved cube turned by n random moves; the moves are stored in f and r
// when they are given.
cube random_scramble(std::mt19937_64& rng, int n, int* f = nullptr, int* r = nullptr);
