// Stage plan: slot tables, stage sizes, and the slots naming real pieces.
#include <gtest/gtest.h>

#include <set>

#include "cube/cube.h"
#include "cube/cube_map.h"
#include "death_case.h"
#include "solver/solve_map.h"

namespace {

// Pins the stage plan held in the global sm: first the literal tables, then two structural
// properties that hold whatever the numbering, and last the range assertions. The structural tests
// read the slot arrays of sm and check them against the adjacency, remaps and turns of the cube
// model, so a slip copied into both the plan and the literals still shows up.
TEST(SolveMap, CountsSizesAndSlots) {
  const int cn[6] = {8, 7, 6, 4, 1, 0};
  const int en[6] = {12, 9, 6, 4, 1, 0};
  // The sizes follow from the counts above: stage 0 places 8-7 = 1 corner (8*3 = 24 ways) and 12-9
  // = 3 edges (24*22*20 = 10560), and 24*10560 = 253440. Stage 3 gives 12*9*6 * 8*6*4 = 124416,
  // halved to 62208 because corner and edge permutations share their parity.
  const int sz[4] = {253440, 84672, 32400, 62208};
  for (int s = 0; s < 6; ++s) {
    EXPECT_EQ(sm.cn[s], cn[s]) << s;
    EXPECT_EQ(sm.en[s], en[s]) << s;
  }
  // Stops at 4 because the getters assert s <= 4; the closing entry 5 can only be read from the
  // arrays, as above.
  for (int s = 0; s < 5; ++s) {
    EXPECT_EQ(sm.get_cn(s), cn[s]);
    EXPECT_EQ(sm.get_en(s), en[s]);
  }
  for (int s = 0; s < 4; ++s) EXPECT_EQ(sm.get_sz(s), sz[s]);
  const int corners[8][3] = {{0, 5, 3}, {0, 4, 1}, {0, 3, 4}, {0, 1, 5},
                             {2, 5, 1}, {2, 4, 3}, {2, 3, 5}, {2, 1, 4}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(sm.get_cp0(i), corners[i][0]) << i;
    EXPECT_EQ(sm.get_cp1(i), corners[i][1]) << i;
    EXPECT_EQ(sm.get_cp2(i), corners[i][2]) << i;
  }
  const int edges[12][2] = {{0, 5}, {0, 4}, {0, 3}, {0, 1}, {5, 1}, {4, 3},
                            {3, 5}, {2, 5}, {2, 3}, {1, 4}, {2, 4}, {2, 1}};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(sm.get_ep0(i), edges[i][0]) << i;
    EXPECT_EQ(sm.get_ep1(i), edges[i][1]) << i;
  }
}

// The slots name all 8 corners and 12 edges, each corner in the turning sense
// of the rings (third face follows the second in the first face's ring).
TEST(SolveMap, SlotsNameEveryPieceOnce) {
  // Inner sets drop the face order, so a piece named twice from different faces collapses into one
  // entry and the final count falls short.
  std::set<std::set<int>> corners, edges;
  for (int i = 0; i < 8; ++i) {
    int f0 = sm.cp0[i], f1 = sm.cp1[i], f2 = sm.cp2[i];
    ASSERT_TRUE(cm.adjacent(f0, f1));
    EXPECT_EQ(cm.get_remap(f0, f1).fmap(5), f2) << i;
    corners.insert({f0, f1, f2});
  }
  for (int i = 0; i < 12; ++i) {
    EXPECT_TRUE(cm.adjacent(sm.ep0[i], sm.ep1[i]));
    edges.insert({sm.ep0[i], sm.ep1[i]});
  }
  EXPECT_EQ(corners.size(), 8u);
  EXPECT_EQ(edges.size(), 12u);
}

// Any turn carries the three stickers of a corner slot to those of one other
// corner slot, in the same cyclic order, and the two of an edge slot together.
TEST(SolveMap, TurnsKeepPiecesTogether) {
  for (int f = 0; f < 6; ++f) {
    for (int q : {1, 2, -1}) {
      cube c;
      // Gives all 48 stickers distinct labels, 0 to 47, so that each can be followed through the
      // turn.
      for (int g = 0; g < 6; ++g)
        for (int p = 0; p < 8; ++p) c.sticker[g][p] = static_cast<unsigned char>(8 * g + p);
      // Labels of the stickers of every slot before the turn.
      int cl[8][3], el[12][2];
      for (int i = 0; i < 8; ++i) {
        cl[i][0] = c.corner(sm.cp0[i], sm.cp1[i]);
        cl[i][1] = c.corner(sm.cp1[i], sm.cp2[i]);
        cl[i][2] = c.corner(sm.cp2[i], sm.cp0[i]);
      }
      for (int i = 0; i < 12; ++i) {
        el[i][0] = c.edge(sm.ep0[i], sm.ep1[i]);
        el[i][1] = c.edge(sm.ep1[i], sm.ep0[i]);
      }
      c.rot(f, q);
      int corner_hits = 0;
      for (int i = 0; i < 8; ++i) {
        int a = c.corner(sm.cp0[i], sm.cp1[i]);
        int b = c.corner(sm.cp1[i], sm.cp2[i]);
        int d = c.corner(sm.cp2[i], sm.cp0[i]);
        for (int k = 0; k < 8; ++k) {
          // The shift allows for a twisted corner, while a mirrored order matches no shift. Labels
          // are unique, so a slot scores at most once and 8 hits mean every slot holds a whole
          // corner.
          for (int sh = 0; sh < 3; ++sh) {
            if (a == cl[k][sh] && b == cl[k][(sh + 1) % 3] && d == cl[k][(sh + 2) % 3]) ++corner_hits;
          }
        }
      }
      EXPECT_EQ(corner_hits, 8) << "face " << f << " turn " << q;
      int edge_hits = 0;
      for (int i = 0; i < 12; ++i) {
        int a = c.edge(sm.ep0[i], sm.ep1[i]);
        int b = c.edge(sm.ep1[i], sm.ep0[i]);
        for (int k = 0; k < 12; ++k) {
          // The second alternative accepts a flipped edge.
          if ((a == el[k][0] && b == el[k][1]) || (a == el[k][1] && b == el[k][0])) ++edge_hits;
        }
      }
      EXPECT_EQ(edge_hits, 12) << "face " << f << " turn " << q;
    }
  }
}

TEST(SolveMapDeathTest, AssertionTexts) {
  const death_case cases[] = {
      {"get_sz(4)", [] { sm.get_sz(4); }, "0 <= s && s < 4"},
      {"get_sz(-1)", [] { sm.get_sz(-1); }, "0 <= s && s < 4"},
      {"get_cn(5)", [] { sm.get_cn(5); }, "0 <= s && s <= 4"},
      {"get_en(5)", [] { sm.get_en(5); }, "0 <= s && s <= 4"},
      {"print(0)", [] { solve_map m; m.print(0); }, "0 < s && s <= 4"},
      {"print(5)", [] { solve_map m; m.print(5); }, "0 < s && s <= 4"},
      {"stage(5)", [] { solve_map m; int s = 5; m.stage(s); }, "0 <= s && s <= 4"},
      {"get_cp0(8)", [] { sm.get_cp0(8); }, "0 <= i && i < (6*4/3)"},
      {"get_cp2(-1)", [] { sm.get_cp2(-1); }, "0 <= i && i < (6*4/3)"},
      {"get_ep1(12)", [] { sm.get_ep1(12); }, "0 <= i && i < (6*4/2)"},
      {"addc past slot 0", [] { solve_map m; m.addc(5, 0, 5, 3); }, "0 <= i && i < (6*4/3)"},
      {"adde past slot 0", [] { solve_map m; m.adde(5, 0, 5); }, "0 <= i && i < (6*4/2)"},
  };
  // EXPECT_DEATH takes a regular expression, and the expected texts contain characters such as (
  // and * that must match literally.
  for (const death_case& c : cases) EXPECT_DEATH(c.call(), literal_regex(c.text)) << c.name;
}

}  // namespace
