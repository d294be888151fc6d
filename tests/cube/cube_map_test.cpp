// Geometry: rings, sticker positions, face relations and the 24 orientations.
#include <gtest/gtest.h>

#include "cube/cube_map.h"
#include "death_case.h"

namespace {

// Checks the geometry tables behind cm against literal data and against rules that must hold
// between its lookups. Faces 0 to 3 form a belt in which opposites are two apart, and 4 and 5 face
// each other, so opposite(1) is 3 and opposite(4) is 5. The first test pins the ring order that
// the later walk and orientation loops go through with cm.dir. The last test covers arguments that
// must abort.
int opposite(int f) { return f < 4 ? (f + 2) % 4 : 9 - f; }

TEST(CubeMap, RingsAndPositions) {
  const int rings[6][4] = {{3, 4, 1, 5}, {0, 4, 2, 5}, {1, 4, 3, 5},
                           {2, 4, 0, 5}, {0, 3, 2, 1}, {0, 1, 2, 3}};
  for (int f = 0; f < 6; ++f) {
    EXPECT_EQ(cm.fm[f].id, f);
    int edges = 0, corners = 0;
    for (int k = 0; k < 4; ++k) {
      int d = cm.dir(f, k);
      EXPECT_EQ(d, rings[f][k]);
      // Ring slot k owns edge position 2k+1 and the corner after it, so slot 3 has edge 7 and its
      // corner wraps from 8 to 0.
      EXPECT_EQ(cm.edge(f, d), 2 * k + 1);
      EXPECT_EQ(cm.corner(f, d), (2 * k + 2) % 8);
      edges |= 1 << cm.edge(f, d);
      corners |= 1 << cm.corner(f, d);
    }
    // Bits 1, 3, 5 and 7 make 0xaa and bits 0, 2, 4 and 6 make 0x55, so no two neighbours may
    // share a position.
    EXPECT_EQ(edges, 0xaa);
    EXPECT_EQ(corners, 0x55);
    EXPECT_EQ(cm.edge(f, f), -1);
    EXPECT_EQ(cm.corner(f, opposite(f)), -1);
    int twos = 0;
    for (int g = 0; g < 6; ++g) {
      EXPECT_EQ(cm.adj[f][g], cm.adj[g][f]);
      EXPECT_EQ(cm.adjacent(f, g), g != f && g != opposite(f));
      twos += cm.adj[f][g] == 2;
    }
    EXPECT_EQ(cm.adj[f][f], 0);
    // Together with the check on the opposite face below, this means no other face in the row is
    // marked 2.
    EXPECT_EQ(twos, 1);
    EXPECT_EQ(cm.adj[f][opposite(f)], 2);
  }
  EXPECT_EQ(cm.edge(0, 2), -1);
  EXPECT_EQ(cm.corner(0, 2), -1);
  EXPECT_EQ(cm.fm[4].dir(3), 1);
}

TEST(CubeMap, WalkAroundNeighbour) {
  const int want[4] = {0, 4, 2, 5};
  // A step of -1 must land where three steps forward do: around face 1 the walk is 0, 4, 2, 5, and
  // one step back from 0 is 5.
  const int r[4] = {0, 1, 2, -1};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(cm.fm[0].dir(1, r[i]), want[i]) << r[i];
  // Every walk around a neighbour visits this face, the two faces beside it
  // and its opposite.
  for (int f = 0; f < 6; ++f) {
    for (int k = 0; k < 4; ++k) {
      int d = cm.dir(f, k);
      EXPECT_EQ(cm.fm[f].dir(d, 0), f);
      EXPECT_EQ(cm.fm[f].dir(d, 2), opposite(f));
      EXPECT_TRUE(cm.adjacent(cm.fm[f].dir(d, 1), f));
      EXPECT_TRUE(cm.adjacent(cm.fm[f].dir(d, 1), d));
      EXPECT_EQ(cm.fm[f].dir(d, 3), opposite(cm.fm[f].dir(d, 1)));
    }
  }
}

TEST(CubeMap, TwentyFourOrientations) {
  // f0, f1, fwd 0..5, in the order of the search.
  const int table[24][8] = {
      {0, 3, 0, 3, 2, 1, 5, 4}, {0, 4, 0, 4, 2, 5, 3, 1}, {0, 1, 0, 1, 2, 3, 4, 5},
      {0, 5, 0, 5, 2, 4, 1, 3}, {1, 0, 1, 0, 3, 2, 5, 4}, {1, 4, 1, 4, 3, 5, 0, 2},
      {1, 2, 1, 2, 3, 0, 4, 5}, {1, 5, 1, 5, 3, 4, 2, 0}, {2, 1, 2, 1, 0, 3, 5, 4},
      {2, 4, 2, 4, 0, 5, 1, 3}, {2, 3, 2, 3, 0, 1, 4, 5}, {2, 5, 2, 5, 0, 4, 3, 1},
      {3, 2, 3, 2, 1, 0, 5, 4}, {3, 4, 3, 4, 1, 5, 2, 0}, {3, 0, 3, 0, 1, 2, 4, 5},
      {3, 5, 3, 5, 1, 4, 0, 2}, {4, 0, 4, 0, 5, 2, 1, 3}, {4, 3, 4, 3, 5, 1, 0, 2},
      {4, 2, 4, 2, 5, 0, 3, 1}, {4, 1, 4, 1, 5, 3, 2, 0}, {5, 0, 5, 0, 4, 2, 3, 1},
      {5, 1, 5, 1, 4, 3, 0, 2}, {5, 2, 5, 2, 4, 0, 1, 3}, {5, 3, 5, 3, 4, 1, 2, 0},
  };
  int row = 0;
  for (int f0 = 0; f0 < 6; ++f0) {
    for (int k = 0; k < 4; ++k, ++row) {
      int f1 = cm.dir(f0, k);
      // These two assert, because a row out of step would make the comparisons that follow
      // meaningless.
      ASSERT_EQ(f0, table[row][0]);
      ASSERT_EQ(f1, table[row][1]);
      const remap& r = cm.get_remap(f0, f1);
      // Columns 2 to 7 are the images of faces 0 to 5: the first row sends 1 to 3 and 4 to 5.
      for (int x = 0; x < 6; ++x) EXPECT_EQ(r.fmap(x), table[row][2 + x]) << f0 << " " << f1 << " " << x;
    }
  }
  for (int f0 = 0; f0 < 6; ++f0) {
    // A face paired with itself or its opposite fixes no orientation. The -1 can never equal f0,
    // so get_remap's check fails for such pairs, as the death test expects.
    EXPECT_EQ(cm.rm[f0][f0].fwd[0], -1);
    EXPECT_EQ(cm.rm[f0][opposite(f0)].fwd[0], -1);
  }
}

TEST(CubeMapDeathTest, AssertionTexts) {
  const death_case cases[] = {
      {"ring index 4", [] { cm.fm[4].dir(4); }, "0 <= d && d < 4"},
      {"walk around a non-neighbour", [] { cm.fm[0].dir(2, 0); }, "(0 <= (fd) && (fd) < 6)"},
      {"cube_map::dir face 6", [] { cm.dir(6, 0); }, "(0 <= (f) && (f) < 6)"},
      {"edge of face 6", [] { cm.edge(6, 0); }, "(0 <= (f0) && (f0) < 6)"},
      {"edge next to face 6", [] { cm.edge(0, 6); }, "(0 <= (f) && (f) < 6)"},
      {"corner next to face 6", [] { cm.corner(0, 6); }, "(0 <= (f) && (f) < 6)"},
      {"adjacent first face", [] { cm.adjacent(-1, 0); }, "(0 <= (f0) && (f0) < 6)"},
      {"adjacent second face", [] { cm.adjacent(0, 6); }, "(0 <= (f1) && (f1) < 6)"},
      {"orientation of one face", [] { cm.get_remap(3, 3); }, "r.fmap(0) == f0"},
      {"orientation of opposite faces", [] { cm.get_remap(0, 2); }, "r.fmap(0) == f0"},
      {"orientation face 6", [] { cm.get_remap(0, 6); }, "(0 <= (f1) && (f1) < 6)"},
      {"fmap of face 6", [] { cm.get_remap(0, 1).fmap(6); }, "(0 <= (f) && (f) < 6)"},
      {"init_maps value 6", [] { remap().init_maps(0, 6); }, "(0 <= (r) && (r) < 6)"},
  };
  // Each call runs in a child process, so an abort ends only that child and the loop goes on.
  for (const death_case& c : cases) EXPECT_DEATH(c.call(), literal_regex(c.text)) << c.name;
}

}  // namespace
