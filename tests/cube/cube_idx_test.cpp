// Stage position index: the worked examples and the assertion texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "cube/cube.h"
#include "cube/cube_map.h"
#include "death_case.h"
#include "sim/random_cube.h"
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

// Stage 0: every arrangement of its corner and three edges that face turns
// reach, found by a breadth-first search over the 18 moves, has its own index,
// and together they use every index once.
int stage0_key(const piece_layout& l) {
  int key = 3 * l.corner_at[7] + l.corner_tw[7];
  for (int k = 11; k >= 9; --k) key = key * 24 + 2 * l.edge_at[k] + l.edge_fl[k];
  return key;
}

// A cube with the stage 0 pieces as the key says; the other pieces fill the
// remaining locations in slot order, unturned.
cube stage0_cube(int key) {
  piece_layout l = home_layout();
  bool corner_used[8] = {}, edge_used[12] = {};
  for (int k = 9; k <= 11; ++k) {
    int code = key % 24;
    key /= 24;
    l.edge_at[k] = code / 2;
    l.edge_fl[k] = code % 2;
    edge_used[code / 2] = true;
  }
  l.corner_at[7] = key / 3;
  l.corner_tw[7] = key % 3;
  corner_used[key / 3] = true;
  for (int k = 0, i = 0; k < 7; ++k) {
    while (corner_used[i]) ++i;
    l.corner_at[k] = i++;
  }
  for (int k = 0, i = 0; k < 9; ++k) {
    while (edge_used[i]) ++i;
    l.edge_at[k] = i++;
  }
  return cube_from_layout(l);
}

// Where a face turn takes each stage 0 piece, by its code (3 * location +
// twist, 2 * location + flip), read off the cube's own turn: the piece is
// put at every code in turn and the cube turned.
struct stage0_turns {
  // [piece][move][code]: piece 0 the corner of slot 7, 1 to 3 the edges of
  // slots 11 to 9; move 3 * face + (0, 1, 2 for turns 1, 2, -1).
  int to[4][18][24];
  stage0_turns() {
    static const int turns[3] = {1, 2, -1};
    for (int p = 0; p < 4; ++p) {
      for (int code = 0; code < 24; ++code) {
        piece_layout home = home_layout();
        if (p == 0) {
          std::swap(home.corner_at[7], home.corner_at[code / 3]);
          home.corner_tw[7] = code % 3;
        } else {
          const int k = 12 - p;
          std::swap(home.edge_at[k], home.edge_at[code / 2]);
          home.edge_fl[k] = code % 2;
        }
        for (int m = 0; m < 18; ++m) {
          cube c = cube_from_layout(home);
          c.rot(m / 3, turns[m % 3]);
          piece_layout l;
          EXPECT_TRUE(layout_of(c, l));
          to[p][m][code] = p == 0 ? 3 * l.corner_at[7] + l.corner_tw[7]
                                  : 2 * l.edge_at[12 - p] + l.edge_fl[12 - p];
        }
      }
    }
  }
};

TEST(CubeIdx, Stage0IsABijectionOnReachableArrangements) {
  const int keys = 24 * 24 * 24 * 24;
  const stage0_turns turns;
  std::vector<uint8_t> seen(keys, 0);
  std::vector<int> queue;
  queue.reserve(253440);
  piece_layout l;
  ASSERT_TRUE(layout_of(cube(), l));
  queue.push_back(stage0_key(l));
  seen[queue[0]] = 1;
  std::vector<int> hits(sm.get_sz(0), 0);
  for (size_t head = 0; head < queue.size(); ++head) {
    const int key = queue[head];
    const cube c = stage0_cube(key);
    cube_idx x(c, cm.get_remap(0, 1));
    int ind = x.index(0);
    ASSERT_TRUE(0 <= ind && ind < sm.get_sz(0));
    ++hits[ind];
    // The key's digits, most significant first: corner, edges 11, 10, 9.
    const int code[4] = {key / (24 * 24 * 24), key / (24 * 24) % 24, key / 24 % 24, key % 24};
    for (int m = 0; m < 18; ++m) {
      int next = 0;
      for (int p = 0; p < 4; ++p) next = next * 24 + turns.to[p][m][code[p]];
      if (!seen[next]) {
        seen[next] = 1;
        queue.push_back(next);
      }
    }
  }
  EXPECT_EQ(queue.size(), 253440u);
  int once = 0;
  for (int h : hits) once += h == 1;
  EXPECT_EQ(once, 253440);
}

// The key of the arrangement of stage s's own pieces.
int64_t stage_key(const piece_layout& l, int s) {
  int64_t key = 0;
  for (int k = sm.cn[s + 1]; k < sm.cn[s]; ++k) key = key * 24 + 3 * l.corner_at[k] + l.corner_tw[k];
  for (int k = sm.en[s + 1]; k < sm.en[s]; ++k) key = key * 24 + 2 * l.edge_at[k] + l.edge_fl[k];
  return key;
}

// Every arrangement of stage s's own pieces on the locations that the
// earlier stages leave free, each given to f once as a legal layout: the
// other free pieces fill the remaining locations in slot order and close the
// parity, twist and flip where they can; arrangements they cannot close (the
// last stage's odd permutations) are left out.
template <class F>
class stage_arrangements {
 public:
  stage_arrangements(int s, F f) : s_(s), f_(f), l_(home_layout()) {}
  void run() { place_corner(sm.cn[s_] - 1); }

 private:
  void place_corner(int k) {
    if (k < sm.cn[s_ + 1]) return place_edge(sm.en[s_] - 1);
    for (int at = 0; at < sm.cn[s_]; ++at) {
      if (corner_used_ >> at & 1) continue;
      corner_used_ ^= 1 << at;
      l_.corner_at[k] = at;
      for (int tw = 0; tw < 3; ++tw) {
        l_.corner_tw[k] = tw;
        place_corner(k - 1);
      }
      corner_used_ ^= 1 << at;
    }
  }

  void place_edge(int k) {
    if (k < sm.en[s_ + 1]) return close();
    for (int at = 0; at < sm.en[s_]; ++at) {
      if (edge_used_ >> at & 1) continue;
      edge_used_ ^= 1 << at;
      l_.edge_at[k] = at;
      for (int fl = 0; fl < 2; ++fl) {
        l_.edge_fl[k] = fl;
        place_edge(k - 1);
      }
      edge_used_ ^= 1 << at;
    }
  }

  void close() {
    piece_layout l = l_;
    for (int k = 0, at = 0; k < sm.cn[s_ + 1]; ++k, ++at) {
      while (corner_used_ >> at & 1) ++at;
      l.corner_at[k] = at;
      l.corner_tw[k] = 0;
    }
    for (int k = 0, at = 0; k < sm.en[s_ + 1]; ++k, ++at) {
      while (edge_used_ >> at & 1) ++at;
      l.edge_at[k] = at;
      l.edge_fl[k] = 0;
    }
    for (int swap = 0; swap < (sm.en[s_ + 1] >= 2 ? 2 : 1); ++swap) {
      piece_layout t = l;
      if (swap) std::swap(t.edge_at[0], t.edge_at[1]);
      for (t.corner_tw[0] = 0; t.corner_tw[0] < 3; ++t.corner_tw[0])
        for (t.edge_fl[0] = 0; t.edge_fl[0] < 2; ++t.edge_fl[0])
          if (layout_legal(t)) return f_(t);
    }
  }

  int s_;
  F f_;
  piece_layout l_;
  unsigned corner_used_ = 0, edge_used_ = 0;
};

// Stages 1 to 3 on every legal arrangement of their pieces with the earlier
// stages home: one index per arrangement, one arrangement per index, every
// index used.
TEST(CubeIdx, Stages1To3AreBijectionsOnLegalArrangements) {
  for (int s = 1; s < 4; ++s) {
    SCOPED_TRACE("stage " + std::to_string(s));
    const int sz = sm.get_sz(s);
    std::vector<int64_t> key_of(sz, -1);
    int arrangements = 0;
    auto check = [&](const piece_layout& l) {
      if (::testing::Test::HasFatalFailure()) return;
      ++arrangements;
      const cube c = cube_from_layout(l);
      cube_idx x(c, cm.get_remap(0, 1));
      for (int e = 0; e < s; ++e) ASSERT_EQ(x.index(e), 0);
      const int ind = x.index(s);
      ASSERT_TRUE(0 <= ind && ind < sz);
      ASSERT_EQ(key_of[ind], -1) << "two arrangements share index " << ind;
      key_of[ind] = stage_key(l, s);
    };
    stage_arrangements<decltype(check)>(s, check).run();
    EXPECT_EQ(arrangements, sz);
    int used = 0;
    for (int64_t k : key_of) used += k >= 0;
    EXPECT_EQ(used, sz);
  }
}

// Stage 3: exchanging the edges of slots 1 and 0 (which the permutation parity
// forbids) leaves the index unchanged.
TEST(CubeIdx, Stage3ParityPairsShareAnIndex) {
  std::mt19937_64 rng(777);
  for (int i = 0; i < 5000; ++i) {
    piece_layout l = random_layout(rng, 3);
    piece_layout other = l;
    std::swap(other.edge_at[0], other.edge_at[1]);
    ASSERT_FALSE(layout_legal(other));
    cube a = cube_from_layout(l), b = cube_from_layout(other);
    ASSERT_EQ(b.valid_pieces(), 1);
    cube_idx xa(a, cm.get_remap(0, 1)), xb(b, cm.get_remap(0, 1));
    ASSERT_EQ(xa.index(3), xb.index(3));
    if (l.edge_at[1] != other.edge_at[1]) {
      ASSERT_NE(stage_key(l, 3), stage_key(other, 3));
    }
  }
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
