#pragma once
// The stage plan: which corner and edge slots each of the four stages brings
// home, the faces that name every slot, and the number of positions per stage.
// One global instance, sm.

// Corners and edges: faces times pieces per face over faces per piece.
#define KQ7_CORNERS (6*4/3)
#define KQ7_EDGES (6*4/2)

class solve_map {
 public:
  solve_map();

  void stage(int& s);
  void addc(int s, int f0, int f1, int f2);
  void adde(int s, int f0, int f1);
  void print(int s);

  int get_cn(int s) const;
  int get_en(int s) const;
  int get_sz(int s) const;
  int get_cp0(int i) const;
  int get_cp1(int i) const;
  int get_cp2(int i) const;
  int get_ep0(int i) const;
  int get_ep1(int i) const;

  // Stage s owns corner slots cn[s+1]..cn[s]-1 and edge slots en[s+1]..en[s]-1.
  int cn[6];
  int en[6];
  int sz[4];
  // Faces of each corner slot in the turning sense of the rings.
  int cp0[KQ7_CORNERS];
  int cp1[KQ7_CORNERS];
  int cp2[KQ7_CORNERS];
  int ep0[KQ7_EDGES];
  int ep1[KQ7_EDGES];
};

extern solve_map sm;
