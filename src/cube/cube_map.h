#pragma once
// The fixed geometry of the cube: six faces with their rings, the relation of
// any two faces and the 24 whole-cube orientations. One global instance, cm.

#include "cube/face_map.h"
#include "cube/remap.h"

// Neighbours of each face, clockwise seen from outside the face: the one ring
// table, linked into cm by its constructor and compiled into the stage
// solve's face turns.
inline constexpr int face_rings[6][4] = {
    {3, 4, 1, 5}, {0, 4, 2, 5}, {1, 4, 3, 5}, {2, 4, 0, 5}, {0, 3, 2, 1}, {0, 1, 2, 3},
};

class cube_map {
 public:
  cube_map();

  int dir(int f, int d) const;
  int edge(int f0, int f) const;
  int corner(int f0, int f) const;
  // True for neighbouring faces; false for the same face and opposite faces.
  bool adjacent(int f0, int f1) const;
  // The orientation that puts face 0 on f0 and face 1 on f1 (f1 a neighbour).
  remap& get_remap(int f0, int f1);

  face_map fm[6];
  remap rm[6][6];
  int adj[6][6];  // 0 same face, 1 adjacent, 2 opposite
};

extern cube_map cm;
