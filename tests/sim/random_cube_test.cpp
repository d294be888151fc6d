// The random cube kit: layouts and stickers agree, scrambles are legal by the
// layout invariants, random cubes are legal and cover the arrangements.
#include <gtest/gtest.h>

#include <random>
#include <map>
#include <tuple>

#include "cube/cube.h"
#include "sim/random_cube.h"

namespace {

bool same_layout(const piece_layout& a, const piece_layout& b) {
  for (int k = 0; k < 8; ++k)
    if (a.corner_at[k] != b.corner_at[k] || a.corner_tw[k] != b.corner_tw[k]) return false;
  for (int k = 0; k < 12; ++k)
    if (a.edge_at[k] != b.edge_at[k] || a.edge_fl[k] != b.edge_fl[k]) return false;
  return true;
}

TEST(RandomCube, HomeLayoutIsSolvedCube) {
  cube c = cube_from_layout(home_layout());
  EXPECT_TRUE(c.is_solved());
  piece_layout l;
  ASSERT_TRUE(layout_of(cube(), l));
  EXPECT_TRUE(same_layout(l, home_layout()));
  EXPECT_TRUE(layout_legal(l));
}

// Every face turn keeps the layout invariants, so the invariants that the
// generator imposes are those of reachable cubes; and single illegal changes
// break them.
TEST(RandomCube, ScramblesAreLegalAndDefectsAreNot) {
  std::mt19937_64 rng(7);
  for (int trial = 0; trial < 2000; ++trial) {
    cube c = random_scramble(rng, 1 + trial % 30);
    piece_layout l;
    ASSERT_TRUE(layout_of(c, l));
    ASSERT_TRUE(layout_legal(l)) << trial;
    cube back = cube_from_layout(l);
    for (int f = 0; f < 6; ++f)
      for (int p = 0; p < 8; ++p) ASSERT_EQ(back.sticker[f][p], c.sticker[f][p]);

    piece_layout twisted = l;
    twisted.corner_tw[trial % 8] = (twisted.corner_tw[trial % 8] + 1) % 3;
    EXPECT_FALSE(layout_legal(twisted));
    piece_layout flipped = l;
    flipped.edge_fl[trial % 12] ^= 1;
    EXPECT_FALSE(layout_legal(flipped));
    piece_layout swapped = l;
    std::swap(swapped.edge_at[trial % 12], swapped.edge_at[(trial + 5) % 12]);
    EXPECT_FALSE(layout_legal(swapped));
  }
}

TEST(RandomCube, RandomCubesAreLegalWithStagesHome) {
  std::mt19937_64 rng(11);
  const int cn[5] = {8, 7, 6, 4, 1}, en[5] = {12, 9, 6, 4, 1};
  for (int home = 0; home <= 4; ++home) {
    int moved = 0;
    for (int trial = 0; trial < 2000; ++trial) {
      piece_layout l = random_layout(rng, home);
      ASSERT_TRUE(layout_legal(l));
      cube c = cube_from_layout(l);
      ASSERT_EQ(c.valid_pieces(), 1);
      piece_layout back;
      ASSERT_TRUE(layout_of(c, back));
      ASSERT_TRUE(same_layout(back, l));
      for (int k = cn[home]; k < 8; ++k) ASSERT_TRUE(l.corner_at[k] == k && l.corner_tw[k] == 0);
      for (int k = en[home]; k < 12; ++k) ASSERT_TRUE(l.edge_at[k] == k && l.edge_fl[k] == 0);
      moved += !c.is_solved();
    }
    if (home < 4) {
      EXPECT_GT(moved, 1900) << home;
    }
  }
}

// With stages 0 to 2 home, the free corners 0..3 take all 4! places and all
// legal twists: 24 * 27 arrangements, each seen about equally often.
TEST(RandomCube, CoversFreeCornersEvenly) {
  std::mt19937_64 rng(3);
  std::map<std::tuple<int, int, int, int, int, int, int, int>, int> seen;
  const int n = 648 * 200;
  for (int i = 0; i < n; ++i) {
    piece_layout l = random_layout(rng, 3);
    ++seen[{l.corner_at[0], l.corner_at[1], l.corner_at[2], l.corner_at[3], l.corner_tw[0], l.corner_tw[1],
            l.corner_tw[2], l.corner_tw[3]}];
  }
  EXPECT_EQ(seen.size(), 648u);
  for (auto& [key, count] : seen) {
    EXPECT_GT(count, 120);
    EXPECT_LT(count, 280);
  }
}

TEST(RandomCube, MovesAndScrambleAgree) {
  std::mt19937_64 a(99), b(99);
  int f[40], r[40], g[40], q[40];
  random_moves(a, 40, f, r);
  cube c = random_scramble(b, 40, g, q);
  cube d;
  for (int k = 0; k < 40; ++k) {
    EXPECT_EQ(f[k], g[k]);
    EXPECT_EQ(r[k], q[k]);
    EXPECT_TRUE(r[k] == 1 || r[k] == 2 || r[k] == -1);
    if (k > 0) {
      EXPECT_NE(f[k], f[k - 1]);
    }
    d.rot(f[k], r[k]);
  }
  for (int x = 0; x < 6; ++x)
    for (int p = 0; p < 8; ++p) EXPECT_EQ(c.sticker[x][p], d.sticker[x][p]);
}

}  // namespace
