// Stage position index: the worked examples and the assertion texts.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "cube/cube.h"
#include "cube/cube_map.h"
#include "death_case.h"
#include "solver/cube_idx.h"
#include "solver/solve_map.h"

namespace {

using moves = std::vector<std::pair<int, int>>;

cube turned(const moves& m) {
  cube c;
  for (auto [f, r] : m) c.rot(f, r);
  return c;
}

struct index_case {
  moves m;
  int ind[4];
};

TEST(CubeIdx, WorkedExamples) {
  // -1: not asked (an earlier stage is unsolved).
  const index_case cases[] = {
      {{}, {0, 0, 0, 0}},
      {{{4, 1}}, {211256, 0, -1, -1}},
      {{{0, 1}}, {0, 0, 0, 50192}},
      {{{3, 1}, {0, 1}, {3, -1}}, {0, 0, 25642, -1}},
      {{{2, 1}}, {64322, -1, -1, -1}},
      {{{1, 2}}, {133813, -1, -1, -1}},
      {{{3, 1}}, {0, 17501, -1, -1}},
      {{{5, -1}}, {0, 32354, -1, -1}},
      {{{0, 2}}, {0, 0, 0, 15864}},
  };
  for (const index_case& t : cases) {
    cube c = turned(t.m);
    cube_idx x(c, cm.get_remap(0, 1));
    for (int s = 0; s < 4; ++s) {
      if (t.ind[s] >= 0) {
        EXPECT_EQ(x.index(s), t.ind[s]) << "stage " << s << " after " << t.m.size() << " moves";
      }
    }
  }
}

TEST(CubeIdx, CodesAfterTurnOfFace4) {
  cube c = turned({{4, 1}});
  cube_idx x(c, cm.get_remap(0, 1));
  // Corner of slot 7 (2, 1, 4) lies in slot 1 turned to o = 0; edges of slots
  // 11, 10, 9 have codes 23, 19, 3.
  EXPECT_EQ(x.ccode[2][1], 3);
  EXPECT_EQ(x.ecode[2][1], 23);
  EXPECT_EQ(x.ecode[2][4], 19);
  EXPECT_EQ(x.ecode[1][4], 3);
}

// Under any orientation, the solved cube is solved in every stage, and a cube
// turned by the plan's moves mapped through the orientation has the same index
// as under the identity.
TEST(CubeIdx, OrientationMapsPlanFaces) {
  const moves seq = {{4, 1}, {2, -1}, {1, 2}, {5, 1}, {0, 1}};
  cube plain = turned(seq);
  cube_idx xp(plain, cm.get_remap(0, 1));
  const int want = xp.index(0);
  for (int f0 = 0; f0 < 6; ++f0) {
    for (int k = 0; k < 4; ++k) {
      remap& r = cm.get_remap(f0, cm.dir(f0, k));
      cube solved;
      cube_idx xs(solved, r);
      for (int s = 0; s < 4; ++s) EXPECT_EQ(xs.index(s), 0);
      cube c;
      for (auto [f, q] : seq) c.rot(r.fmap(f), q);
      cube_idx x(c, r);
      EXPECT_EQ(x.index(0), want) << f0 << " " << k;
    }
  }
}

TEST(CubeIdx, OwnPiecesOnly) {
  cube c = turned({{4, 1}});
  cube_idx x(c, cm.get_remap(0, 1));
  EXPECT_EQ(x.index(1), 0);
}

TEST(CubeIdxDeathTest, AssertionTexts) {
  const death_case cases[] = {
      {"stage 4", [] { cube c; cube_idx(c, cm.get_remap(0, 1)).index(4); }, "0 <= s && s < 4"},
      {"stage -1", [] { cube c; cube_idx(c, cm.get_remap(0, 1)).index(-1); }, "0 <= s && s < 4"},
      {"stage 1 corner in a stage 0 slot",
       [] {
         cube c = turned({{2, 2}});
         cube_idx(c, cm.get_remap(0, 1)).index(1);
       },
       "0 <= ii && ii < cm"},
      {"stage 1 edge in a stage 0 slot",
       [] {
         cube c = turned({{2, 1}});
         cube_idx(c, cm.get_remap(0, 1)).index(1);
       },
       "0 <= ii && ii < em"},
      {"a piece that does not exist",
       [] {
         cube c;
         c.sticker[2][cm.corner(2, 1)] = 0;  // corner 2, 1, 4 now shows 0, 1, 4
         cube_idx(c, cm.get_remap(0, 1)).index(0);
       },
       "0 <= ii && ii < cm"},
  };
  for (const death_case& c : cases) EXPECT_DEATH(c.call(), literal_regex(c.text)) << c.name;
}

}  // namespace
