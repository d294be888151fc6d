// The producer's piece model follows the project's own cube: its move tables
// come from cube::rot and the cube_idx scan, and must keep agreeing with them.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "cube/cube.h"
#include "cube/cube_map.h"
#include "solver/cube_idx.h"
#include "solver/solve_map.h"
#include "tables/pieces.h"

namespace {

using kq7t::piece_state;

piece_state scan(const cube& c) {
  cube_idx ci(c, cm.get_remap(0, 1));
  piece_state p;
  for (int k = 0; k < 8; ++k) p.c[k] = static_cast<uint8_t>(ci.ccode[sm.cp0[k]][sm.cp1[k]]);
  for (int k = 0; k < 12; ++k) p.e[k] = static_cast<uint8_t>(ci.ecode[sm.ep0[k]][sm.ep1[k]]);
  return p;
}

TEST(Pieces, MovesFollowTheCubeOverRandomSequences) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 200; ++trial) {
    cube c;
    piece_state p = kq7t::home_state();
    for (int k = 0; k < 25; ++k) {
      int m = static_cast<int>(rng() % 18);
      c.rot(kq7t::move_face(m), kq7t::move_turn(m));
      kq7t::apply(p, m);
    }
    piece_state q = scan(c);
    for (int k = 0; k < 8; ++k) ASSERT_EQ(p.c[k], q.c[k]) << "corner " << k;
    for (int k = 0; k < 12; ++k) ASSERT_EQ(p.e[k], q.e[k]) << "edge " << k;
  }
}

TEST(Pieces, InverseMoveUndoes) {
  for (int m = 0; m < 18; ++m) {
    piece_state p = kq7t::home_state();
    kq7t::apply(p, m);
    kq7t::apply(p, kq7t::inverse_move(m));
    piece_state h = kq7t::home_state();
    for (int k = 0; k < 8; ++k) EXPECT_EQ(p.c[k], h.c[k]) << m;
    for (int k = 0; k < 12; ++k) EXPECT_EQ(p.e[k], h.e[k]) << m;
  }
}

// Moves as bytes 3*face + t.
struct norm_case {
  std::vector<uint8_t> in;
  bool ok;
  std::vector<uint8_t> out;
};

TEST(Pieces, NormalizePutsTheHigherFaceFirstAndRefusesRepeats) {
  const norm_case cases[] = {
      {{0, 6}, true, {6, 0}},               // (0,1)(2,1): face 2 first
      {{6, 0}, true, {6, 0}},               // already in order
      {{3, 9, 12}, true, {9, 3, 12}},       // 1 then 3, then 4
      {{12, 15, 3}, true, {15, 12, 3}},     // 4 then 5
      {{0, 6, 2}, false, {}},               // face 0 twice in one run
      {{3, 5}, false, {}},                  // face 1 twice
      {{12, 0, 15}, true, {12, 0, 15}},     // 4 and 5 apart: two runs
  };
  for (const norm_case& c : cases) {
    std::vector<uint8_t> mv = c.in;
    EXPECT_EQ(kq7t::normalize(static_cast<int>(mv.size()), mv.data()), c.ok);
    if (c.ok) {
      EXPECT_EQ(mv, c.out);
    }
  }
}

TEST(Pieces, RanksAreDenseAndDistinctForStage0) {
  // Every arrangement of the stage 0 block has its own rank below the size.
  std::vector<bool> seen(kq7t::rank_size(0), false);
  int count = 0;
  for (int c = 0; c < 24; ++c)
    for (int a = 0; a < 24; ++a)
      for (int b = 0; b < 24; ++b)
        for (int d = 0; d < 24; ++d) {
          if (a / 2 == b / 2 || a / 2 == d / 2 || b / 2 == d / 2) continue;
          piece_state p = kq7t::home_state();
          p.c[7] = static_cast<uint8_t>(c);
          p.e[11] = static_cast<uint8_t>(a);
          p.e[10] = static_cast<uint8_t>(b);
          p.e[9] = static_cast<uint8_t>(d);
          int r = kq7t::rank_of(0, p);
          ASSERT_LT(r, kq7t::rank_size(0));
          ASSERT_FALSE(seen[r]);
          seen[r] = true;
          ++count;
        }
  EXPECT_EQ(count, sm.get_sz(0));
}

}  // namespace

namespace {

// Corners and edges of the first two layers (slots 4 and up) and of the last
// layer that sit home and unturned.
std::array<int, 4> home_counts(const piece_state& p) {
  std::array<int, 4> n{};
  for (int k = 0; k < 8; ++k)
    if (p.c[k] == 3 * k + 2) ++n[k < 4 ? 2 : 0];
  for (int k = 0; k < 12; ++k)
    if (p.e[k] == 2 * k + 1) ++n[k < 4 ? 3 : 1];
  return n;
}

TEST(Pieces, SymmetriesKeepFace0AndTheFirstTwoLayers) {
  for (int k = 0; k < kq7t::n_syms; ++k) {
    std::vector<bool> hit(18, false);
    for (int m = 0; m < 18; ++m) {
      int x = kq7t::sym_move(k, m);
      ASSERT_TRUE(0 <= x && x < 18);
      hit[x] = true;
      if (k == 0) {
        EXPECT_EQ(x, m);
      }
      EXPECT_EQ(m / 3 == 0, x / 3 == 0) << k << " " << m;
    }
    for (int m = 0; m < 18; ++m) EXPECT_TRUE(hit[m]) << k;
  }
  // A symmetry carries pieces home to pieces home, layer by layer.
  std::mt19937 rng(11);
  for (int trial = 0; trial < 500; ++trial) {
    int n = 1 + static_cast<int>(rng() % 5);
    uint8_t w[5], x[5];
    for (int i = 0; i < n; ++i) w[i] = static_cast<uint8_t>(rng() % 18);
    auto want = home_counts(kq7t::position_solved_by(n, w));
    for (int k = 0; k < kq7t::n_syms; ++k) {
      for (int i = 0; i < n; ++i) x[i] = static_cast<uint8_t>(kq7t::sym_move(k, w[i]));
      EXPECT_EQ(home_counts(kq7t::position_solved_by(n, x)), want) << "symmetry " << k;
    }
  }
}

}  // namespace
