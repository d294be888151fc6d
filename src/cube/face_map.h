#pragma once
// One face of the cube: its number, its ring of four neighbours (clockwise
// seen from outside) and the sticker positions that touch each neighbour.

class face_map {
 public:
  face_map();

  // Id of the neighbour at ring index d (0..3).
  int dir(int d) const;
  // Walk around neighbour d, starting from this face: r = 0 is this face,
  // 1 the face after it in d's ring, 2 its opposite, 3 (or -1) the one before.
  int dir(int d, int r) const;
  // Position of this face's edge / corner sticker next to neighbour f; -1
  // for this face and its opposite.
  int edge(int f) const;
  int corner(int f) const;

  int id;
  int edge_pos[6];
  int corner_pos[6];
  const face_map* ring[4];
};
