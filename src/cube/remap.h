#pragma once
// One of the 24 whole-cube orientations: fwd[x] is the real face that plays
// reference face x.

class remap {
 public:
  remap();

  int fmap(int f) const;
  void init_maps(int f, int r);

  int fwd[6];
};
