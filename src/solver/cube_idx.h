#pragma once
// The position index of one stage: a scan of the cube under one orientation
// records where every piece lies and how it is turned; index(s) combines the
// pieces of stage s into the number that keys that stage's move table.

class cube;
class remap;

class cube_idx {
 public:
  cube_idx(const cube& c, remap& r);

  // 0 .. sz[s]-1, 0 when the stage is solved. Earlier stages must be home.
  int index(int s);

  remap& rm;
  // Location code of the corner / edge piece showing values a then b:
  // corner 3*slot + o (o = 2 home-turned), edge 2*slot + o (o = 1 unflipped).
  int ccode[6][6];
  int ecode[6][6];
};
