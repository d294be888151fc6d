// Stage solve under one orientation, on hand-made tables that hold only the
// records the examples need (every other record is empty, so a wrong index
// ends the test with the "false" assertion).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "cube_testing.h"
#include "cube/cube.h"
#include "cube/cube_map.h"
#include "cube/cube_pieces.h"
#include "cube/remap.h"
#include "death_case.h"
#include "sim/random_cube.h"
#include "solver/cube_idx.h"
#include "solver/mtab.h"
#include "solver/solve_map.h"
#include "reference/stage_solve_ref.h"

namespace {

cube turned(const move_list& m) {
  cube c;
  for (auto [f, r] : m) c.rot(f, r);
  return c;
}

void set_list(cube& c, const move_list& m) {
  c.mv_n = 0;
  for (auto [f, r] : m) c.add_move(f, r);
  ASSERT_EQ(list_of(c), m);
}

// Four empty tables of full size, bound to mt for the life of the fixture.
class hand_tables {
 public:
  hand_tables() {
    for (int s = 0; s < 4; ++s) {
      data_[s].assign(static_cast<size_t>(mtb[s]) * (sm.sz[s] - 1), 255);
      saved_[s] = mt[s];
      mt[s].bind(s, sm.sz[s], mtb[s], data_[s].data());
    }
  }
  ~hand_tables() {
    for (int s = 0; s < 4; ++s) mt[s] = saved_[s];
  }
  void clear(int s, int ind) {
    for (int k = 0; k < mtb[s]; ++k) data_[s][static_cast<size_t>(mtb[s]) * (ind - 1) + k] = 255;
  }
  void set(int s, int ind, const move_list& m) {
    std::vector<int> f, r;
    for (auto [a, b] : m) {
      f.push_back(a);
      r.push_back(b);
    }
    mtab::encode(static_cast<int>(m.size()), f.data(), r.data(), mtb[s],
                 data_[s].data() + static_cast<size_t>(mtb[s]) * (ind - 1));
  }

 private:
  std::vector<unsigned char> data_[4];
  mtab saved_[4];
};

// The search's piece form against the plain form's result p (a call from
// stage 0 on the cube a under orientation o, 0 to 23 in the search's order,
// with the given limit): the same return value, and a's stickers neither
// read wrongly nor changed. Within the limit, the same move list; past it,
// the piece form may stop reading the record that went past, so its list is
// the plain form's or a start of it, still holding the earlier stages.
void expect_piece_form(const cube& a, int o, int limit, bool want, const cube& p, const std::string& where) {
  cube_pieces pieces;
  ASSERT_TRUE(pieces_of(a, pieces)) << where;
  cube q = a;
  EXPECT_EQ(solve_pieces(q, pieces, o / 4, cm.dir(o / 4, o % 4), limit), want) << where;
  const move_list got = list_of(q), full = list_of(p);
  if (want) {
    EXPECT_EQ(got, full) << where;
  } else {
    EXPECT_TRUE(got.size() <= full.size() && std::equal(got.begin(), got.end(), full.begin())) << where;
  }
  EXPECT_TRUE(same_stickers(q, a)) << where;
}

// The records of the worked examples.
void worked_records(hand_tables& t) {
  t.set(0, 211256, {{4, -1}});  // (4, 1) under the identity
  t.set(1, 80680, {{5, -1}});   // (4, 1) under get_remap(0, 3)
  t.set(3, 50192, {{0, -1}});   // (0, 1) under the identity, (4, 1) under get_remap(4, 0)
}

struct stage_case {
  const char* name;
  move_list turns;  // applied to the solved cube
  move_list list;   // the move list before the call
  int f0, f1;       // orientation
  int limit;
  bool want;
  move_list want_list;
  move_list want_turns;  // the stickers after the call: solved cube turned by these
};

const stage_case stage_cases[] = {
    {"(4,1) identity", {{4, 1}}, {}, 0, 1, 2147483647, true, {{4, -1}}, {}},
    {"(4,1) identity, limit 1", {{4, 1}}, {}, 0, 1, 1, true, {{4, -1}}, {}},
    {"(4,1) identity, limit 0: stage 0 not applied", {{4, 1}}, {}, 0, 1, 0, false, {{4, -1}}, {{4, 1}}},
    {"pre-move cancelled by stage 0, limit 0", {{4, 1}}, {{4, 1}}, 0, 1, 0, true, {}, {}},
    {"pre-move merged across the opposite face", {{4, 1}}, {{0, 1}, {4, 2}}, 0, 1, 2, true,
     {{0, 1}, {4, 1}}, {}},
    {"merged length tested: one over", {{4, 1}}, {{0, 1}, {4, 2}}, 0, 1, 1, false, {{0, 1}, {4, 1}},
     {{4, 1}}},
    {"appended length tested", {{4, 1}}, {{0, 1}}, 0, 1, 1, false, {{0, 1}, {4, -1}}, {{4, 1}}},
    {"(4,1) under get_remap(0,3): stage 1 as (4,-1)", {{4, 1}}, {}, 0, 3, 2147483647, true, {{4, -1}}, {}},
    {"(4,1) under get_remap(4,0): stage 3 appended only", {{4, 1}}, {}, 4, 0, 2147483647, true, {{4, -1}},
     {{4, 1}}},
    {"(0,1) identity: stage 3 appended only", {{0, 1}}, {}, 0, 1, 2147483647, true, {{0, -1}}, {{0, 1}}},
    {"(0,1) identity, limit 0", {{0, 1}}, {}, 0, 1, 0, false, {{0, -1}}, {{0, 1}}},
    {"solved, list over the limit", {}, {{1, 1}, {4, 2}, {0, -1}}, 0, 1, 0, true, {{1, 1}, {4, 2}, {0, -1}},
     {}},
};

TEST(StageSolve, WorkedExamples) {
  hand_tables t;
  worked_records(t);
  for (const stage_case& c : stage_cases) {
    cube q = turned(c.turns);
    set_list(q, c.list);
    const cube before = q;
    EXPECT_EQ(q.solve(cm.get_remap(c.f0, c.f1), c.limit, 0), c.want) << c.name;
    int o = 4 * c.f0;
    while (cm.dir(c.f0, o % 4) != c.f1) ++o;
    expect_piece_form(before, o, c.limit, c.want, q, c.name);
    EXPECT_EQ(list_of(q), c.want_list) << c.name;
    EXPECT_TRUE(same_stickers(q, turned(c.want_turns))) << c.name;
  }
}

TEST(StageSolve, SolvedCubeUnderEveryOrientation) {
  hand_tables t;  // all records empty: no stage may read one
  for (int f0 = 0; f0 < 6; ++f0) {
    for (int k = 0; k < 4; ++k) {
      cube q;
      EXPECT_TRUE(q.solve(cm.get_remap(f0, cm.dir(f0, k)), 0, 0));
      EXPECT_EQ(q.mv_n, 0);
      EXPECT_TRUE(q.is_solved());
    }
  }
}

TEST(StageSolve, StartStageFourReadsNothing) {
  hand_tables t;
  cube q;
  for (int f = 0; f < 6; ++f)
    for (int p = 0; p < 8; ++p) q.sticker[f][p] = 9;  // no piece at all: any index would fail
  const cube before = q;
  EXPECT_TRUE(q.solve(cm.get_remap(0, 1), -1, 4));
  EXPECT_EQ(q.mv_n, 0);
  EXPECT_TRUE(same_stickers(q, before));
}

TEST(StageSolve, LaterStartStageSkipsEarlierStages) {
  hand_tables t;
  worked_records(t);
  // Stage 0 of the (4,1) cube is unsolved, but a start at stage 3 never looks:
  // under get_remap(4, 0) only stage 3 has work.
  cube q = turned({{4, 1}});
  EXPECT_TRUE(q.solve(cm.get_remap(4, 0), 2147483647, 3));
  EXPECT_EQ(list_of(q), (move_list{{4, -1}}));
}

TEST(StageSolve, LongestRecordDecodedWhole) {
  // A last-stage record of 17 moves, the most 9 bytes hold (no end mark).
  hand_tables t;
  move_list rec = {{0, -1}};
  for (int k = 0; k < 16; ++k) rec.emplace_back(k % 2 ? 4 : 1, k % 3 == 0 ? 2 : 1);
  t.set(3, 50192, rec);
  cube q = turned({{0, 1}});
  EXPECT_TRUE(q.solve(cm.get_remap(0, 1), 17, 0));
  EXPECT_EQ(list_of(q), rec);
  cube q2 = turned({{0, 1}});
  EXPECT_FALSE(q2.solve(cm.get_remap(0, 1), 16, 0));
  EXPECT_EQ(q2.mv_n, 17);
}

// Whether some face is turned twice within a run of moves on one axis (a
// face and its opposite: the faces it is not adjacent to).
bool turns_a_face_twice_on_one_axis(const move_list& m) {
  for (size_t k = 1; k < m.size(); ++k)
    for (size_t j = k; j-- > 0 && !cm.adjacent(m[j].first, m[k].first);)
      if (m[j].first == m[k].first) return true;
  return false;
}

// The stage solve against the plain form on scrambles of up to 7 moves, under
// every orientation, with pre-moves in the list and limits around the result.
// Each case gets the records that solve it: the inverse scramble at the first
// unsolved stage, followed by a turn of the plan's face 0 that leaves only the
// last stage to do, and that turn's inverse as the last stage's record.
TEST(StageSolve, MatchesPlainFormOnScrambles) {
  hand_tables t;
  std::mt19937_64 rng(5);
  int stages_used[4] = {};
  for (int i = 0; i < 3000; ++i) {
    const int o = i % 24;
    const int f0 = o / 4, f1 = cm.dir(f0, o % 4);
    remap& r = cm.get_remap(f0, f1);
    int plan_of[6];
    for (int x = 0; x < 6; ++x) plan_of[r.fmap(x)] = x;

    int len = 1 + static_cast<int>(rng() % 7);
    int mf[8], mr[8];
    random_moves(rng, len, mf, mr);
    if (i % 3 == 0) {
      // (3, 1), (0, u), (3, -1) in plan faces, perhaps one more turn of 0:
      // the first two stages stay home, the third is not.
      const int plan[4][2] = {{3, 1}, {0, mr[0]}, {3, -1}, {0, mr[1]}};
      len = 3 + static_cast<int>(rng() % 2);
      for (int k = 0; k < len; ++k) {
        mf[k] = r.fmap(plan[k][0]);
        mr[k] = plan[k][1];
      }
    }
    cube x;
    for (int k = 0; k < len; ++k) x.rot(mf[k], mr[k]);
    int s0 = 0, ind0 = 0;
    for (; s0 < 4; ++s0) {
      ind0 = cube_idx(x, r).index(s0);
      if (ind0 != 0) break;
    }
    if (s0 == 4) continue;  // solved under this orientation
    ++stages_used[s0];

    move_list rec;
    for (int k = len - 1; k >= 0; --k) rec.emplace_back(plan_of[mf[k]], mr[k] == 2 ? 2 : -mr[k]);
    const int te = (rng() % 3 == 0) ? 2 : (rng() % 2 ? 1 : -1);
    int ind3 = 0;
    if (s0 < 3 && rec.back().first != 0) {
      rec.emplace_back(0, te);
      cube y;
      y.rot(r.fmap(0), te);
      ind3 = cube_idx(y, r).index(3);
    }
    // The tables' records are shortest sequences, so none turns a face
    // twice within a run of moves on one axis (the piece form relies on
    // it); a scramble that does is not used.
    if (turns_a_face_twice_on_one_axis(rec)) continue;
    t.set(s0, ind0, rec);
    if (ind3 != 0) t.set(3, ind3, {{0, te == 2 ? 2 : -te}});

    // Pre-moves: real faces, some on the faces the records start with.
    cube a = x;
    const int npre = static_cast<int>(rng() % 5);
    for (int k = 0; k < npre; ++k) {
      const int f = (k == npre - 1 && rng() % 2) ? r.fmap(rec[0].first) : static_cast<int>(rng() % 6);
      a.add_move(f, (rng() % 3 == 0) ? 2 : (rng() % 2 ? 1 : -1));
    }
    const int limits[] = {2147483647, a.mv_n + len - 1, a.mv_n + len, a.mv_n + len + 1, 0,
                          static_cast<int>(rng() % 12)};
    for (int limit : limits) {
      for (int s : {0, 0, 1, 2, 3, 4}) {
        if (s > s0 && s < 4) continue;  // the index needs the earlier stages home
        cube p = a, q = a;
        const bool want = stage_solve_ref(p, r, limit, s);
        EXPECT_EQ(q.solve(r, limit, s), want) << i << " limit " << limit << " s " << s;
        EXPECT_TRUE(same_cube(p, q)) << i << " limit " << limit << " s " << s;
        if (s == 0) expect_piece_form(a, o, limit, want, p, std::to_string(i) + " limit " + std::to_string(limit));
      }
    }
    t.clear(s0, ind0);
    if (ind3 != 0) t.clear(3, ind3);
  }
  for (int s = 0; s < 4; ++s) EXPECT_GT(stages_used[s], 20) << s;
}

// The stage solve against the plain form on the built-in tables: random legal
// cubes (some with the first stages home, started at a later stage), random
// pre-moves in the list and in the stickers, every orientation, limits below,
// at and above the result. Some lists start with 45 moves (the stickers do
// not show them): too long for the piece form to leave its appends untested.
TEST(StageSolve, MatchesPlainFormOnBuiltInTables) {
  for (int s = 0; s < 4; ++s) mt[s].init(s);
  std::mt19937_64 rng(17);
  long compared = 0, failed_limit = 0;
  for (int i = 0; i < 500; ++i) {
    const int home = i % 5 == 4 ? static_cast<int>(rng() % 4) : 0;
    cube a = random_cube(rng, home);
    if (i % 10 == 7)
      for (int k = 0; k < 45; ++k) a.add_move(k % 2, 1);  // neighbouring faces: no merge
    const int npre = home ? 0 : static_cast<int>(rng() % 4);
    int pf[4], pr[4];
    random_moves(rng, npre, pf, pr);
    for (int k = 0; k < npre; ++k) {
      a.rot(pf[k], pr[k]);
      a.add_move(pf[k], pr[k]);
    }
    for (int o = 0; o < 24; ++o) {
      remap& r = cm.get_remap(o / 4, cm.dir(o / 4, o % 4));
      cube full = a;
      ASSERT_TRUE(stage_solve_ref(full, r, 2147483647, 0));
      const int len = full.mv_n;
      const int limits[] = {2147483647, len, len - 1, len - 5, static_cast<int>(rng() % 40), 0};
      for (int limit : limits) {
        // A later start needs the earlier stages home, which random_cube
        // gives under the identity orientation (0, 1) only.
        const int last_start = (o / 4 == 0 && cm.dir(0, o % 4) == 1) ? home : 0;
        for (int s = 0; s <= last_start; ++s) {
          cube p = a, q = a;
          const bool want = stage_solve_ref(p, r, limit, s);
          EXPECT_EQ(q.solve(r, limit, s), want) << i << " " << o << " " << limit << " " << s;
          EXPECT_TRUE(same_cube(p, q)) << i << " " << o << " " << limit << " " << s;
          if (s == 0)
            expect_piece_form(a, o, limit, want, p,
                              std::to_string(i) + " " + std::to_string(o) + " " + std::to_string(limit));
          ++compared;
          failed_limit += !want;
        }
      }
    }
  }
  EXPECT_GT(failed_limit, compared / 5);  // both outcomes are well covered
  EXPECT_GT(compared - failed_limit, compared / 5);
}

// Legal pieces in an arrangement that face turns never reach (a corner
// twisted, an edge flipped, two pieces swapped) come to the stage solve when
// a scan gives no reachable cube; the fast form matches the plain one there
// too: moves and stickers, every orientation, every start stage the cube
// allows, limits below, at and above the result. The fault lies on a piece
// left free by random_layout, so the stages before it stay home.
TEST(StageSolve, MatchesPlainFormOnUnsolvableCubes) {
  for (int s = 0; s < 4; ++s) mt[s].init(s);
  std::mt19937_64 rng(41);
  long compared = 0, failed_limit = 0;
  int starts[4] = {};
  for (int i = 0; i < 300; ++i) {
    const int fault = i % 3;  // 0 twist, 1 flip, 2 swap
    int home = static_cast<int>(rng() % 4);
    // A swap of two corners or two edges needs two of them free.
    while (sm.cn[home] < 2 || sm.en[home] < 2) --home;
    piece_layout l = random_layout(rng, home);
    const int nc = sm.cn[home], ne = sm.en[home];
    if (fault == 0) {
      const int k = static_cast<int>(rng() % nc);
      l.corner_tw[k] = (l.corner_tw[k] + 1) % 3;
    } else if (fault == 1) {
      l.edge_fl[rng() % ne] ^= 1;
    } else if (rng() % 2) {
      std::swap(l.corner_at[0], l.corner_at[1 + rng() % (nc - 1)]);
    } else {
      std::swap(l.edge_at[0], l.edge_at[1 + rng() % (ne - 1)]);
    }
    const layout_faults lf = faults_of(l);
    ASSERT_EQ(lf.twist != 0, fault == 0) << i;
    ASSERT_EQ(lf.flip, fault == 1) << i;
    ASSERT_EQ(lf.swap, fault == 2) << i;
    cube a = cube_from_layout(l);
    ASSERT_TRUE(a.valid_pieces()) << i;

    for (int o = 0; o < 24; ++o) {
      remap& r = cm.get_remap(o / 4, cm.dir(o / 4, o % 4));
      // Stages home under this orientation: a start up to the first one that
      // is not; 4 reads nothing.
      int first = 0;
      while (first < 4 && cube_idx(a, r).index(first) == 0) ++first;
      for (int s = 0; s <= 4; ++s) {
        if (s > first && s < 4) continue;
        cube full = a;
        ASSERT_TRUE(stage_solve_ref(full, r, 2147483647, s));
        if (s == 0) {
          cube done = a;
          for (int k = 0; k < full.mv_n; ++k) done.rot(full.mv_f[k], full.mv_r[k]);
          EXPECT_FALSE(done.is_solved()) << i << " " << o;
        }
        if (s < 4) ++starts[s];
        const int len = full.mv_n;
        const int limits[] = {2147483647, len, len - 1, len - 5, static_cast<int>(rng() % 40), 0};
        for (int limit : limits) {
          cube p = a, q = a;
          const bool want = stage_solve_ref(p, r, limit, s);
          EXPECT_EQ(q.solve(r, limit, s), want) << i << " " << o << " " << limit << " " << s;
          EXPECT_TRUE(same_stickers(p, q)) << i << " " << o << " " << limit << " " << s;
          EXPECT_EQ(list_of(p), list_of(q)) << i << " " << o << " " << limit << " " << s;
          if (s == 0)
            expect_piece_form(a, o, limit, want, p,
                              std::to_string(i) + " " + std::to_string(o) + " " + std::to_string(limit));
          ++compared;
          failed_limit += !want;
        }
      }
    }
  }
  for (int s = 0; s < 4; ++s) EXPECT_GT(starts[s], 100) << "start stage " << s;
  EXPECT_GT(failed_limit, compared / 5);  // both outcomes are well covered
  EXPECT_GT(compared - failed_limit, compared / 5);
}

// A remap made elsewhere, equal to one of cm's, gets a table of its own: the
// same results as cm's orientation and as the plain form.
TEST(StageSolve, RemapMadeElsewhere) {
  for (int s = 0; s < 4; ++s) mt[s].init(s);
  std::mt19937_64 rng(29);
  for (int i = 0; i < 40; ++i) {
    const cube a = random_cube(rng, 0);
    for (int o = 0; o < 24; ++o) {
      remap& own = cm.get_remap(o / 4, cm.dir(o / 4, o % 4));
      remap copy;
      for (int x = 0; x < 6; ++x) copy.init_maps(x, own.fmap(x));
      const int limit = i % 2 ? 2147483647 : static_cast<int>(rng() % 40);
      cube p = a, q = a, c = a;
      const bool want = stage_solve_ref(p, copy, limit, 0);
      EXPECT_EQ(c.solve(copy, limit, 0), want) << i << " " << o;
      EXPECT_EQ(q.solve(own, limit, 0), want) << i << " " << o;
      EXPECT_TRUE(same_cube(p, c)) << i << " " << o;
      EXPECT_TRUE(same_cube(q, c)) << i << " " << o;
    }
  }
}

// Sticker u of corner slot 0 and of edge slot 0 (identity orientation).
unsigned char& corner_sticker(cube& q, int u) {
  const int f[3] = {sm.cp0[0], sm.cp1[0], sm.cp2[0]};
  return q.sticker[f[u]][cm.corner(f[u], f[(u + 1) % 3])];
}
unsigned char& edge_sticker(cube& q, int u) {
  const int f[2] = {sm.ep0[0], sm.ep1[0]};
  return q.sticker[f[u]][cm.edge(f[u], f[1 - u])];
}

// The piece form takes only stickers that make the 20 pieces, each once; the
// search solves any other cube in the sticker form.
TEST(StageSolve, PiecesOnlyOfStickersThatMakePieces) {
  hand_tables t;  // the pieces take the records as bound
  std::mt19937_64 rng(8);
  for (int i = 0; i < 20; ++i) {
    cube_pieces p;
    EXPECT_TRUE(pieces_of(random_cube(rng), p)) << i;
  }
  struct sticker_case {
    const char* name;
    void (*change)(cube&);
    bool pieces;
  };
  const sticker_case cases[] = {
      {"corner turned",
       [](cube& q) {
         std::swap(corner_sticker(q, 0), corner_sticker(q, 1));
         std::swap(corner_sticker(q, 1), corner_sticker(q, 2));
       },
       true},
      {"edge flipped", [](cube& q) { std::swap(edge_sticker(q, 0), edge_sticker(q, 1)); }, true},
      {"corner mirrored", [](cube& q) { std::swap(corner_sticker(q, 0), corner_sticker(q, 1)); }, false},
      {"a corner sticker repeated", [](cube& q) { corner_sticker(q, 2) = corner_sticker(q, 0); }, false},
      {"an edge of two opposite faces",
       [](cube& q) {
         const int f = edge_sticker(q, 0);
         edge_sticker(q, 1) = static_cast<unsigned char>(f < 4 ? (f + 2) % 4 : 9 - f);
       },
       false},
      {"a sticker no face has", [](cube& q) { edge_sticker(q, 0) = 9; }, false},
  };
  for (const sticker_case& c : cases) {
    cube q;
    c.change(q);
    cube_pieces p;
    EXPECT_EQ(pieces_of(q, p), c.pieces) << c.name;
  }
}

// A pre-move turns the pieces by a table: the same places as the pieces of
// the turned stickers, for every move, from random cubes and after a chain
// of turns as the search makes them.
TEST(StageSolve, TurnedPiecesAreThoseOfTheTurnedStickers) {
  hand_tables t;
  std::mt19937_64 rng(9);
  const int turn_of[3] = {1, 2, -1};
  for (int i = 0; i < 20; ++i) {
    cube c = random_cube(rng);
    cube_pieces p;
    ASSERT_TRUE(pieces_of(c, p));
    for (int m = 0; m < 18; ++m) {
      cube q = c;
      q.rot(m / 3, turn_of[m % 3]);
      cube_pieces want, got;
      ASSERT_TRUE(pieces_of(q, want));
      turn_pieces(p, m, got);
      EXPECT_TRUE(std::equal(std::begin(got.place), std::end(got.place), std::begin(want.place))) << i << " move " << m;
    }
    // A chain: the turned pieces turned again.
    for (int k = 0; k < 30; ++k) {
      const int m = static_cast<int>(rng() % 18);
      c.rot(m / 3, turn_of[m % 3]);
      cube_pieces next;
      turn_pieces(p, m, next);
      p = next;
    }
    cube_pieces want;
    ASSERT_TRUE(pieces_of(c, want));
    EXPECT_TRUE(std::equal(std::begin(p.place), std::end(p.place), std::begin(want.place))) << i;
  }
}

TEST(StageSolveDeathTest, AssertionTexts) {
  const death_case cases[] = {
      {"empty record for a nonzero index",
       [] {
         hand_tables t;
         worked_records(t);
         cube q = turned({{2, 1}});  // stage 0 index 64322 has no record
         q.solve(cm.get_remap(0, 1), 2147483647, 0);
       },
       "false"},
      {"start stage below 0",
       [] {
         hand_tables t;
         cube q;
         q.solve(cm.get_remap(0, 1), 2147483647, -1);
       },
       "0 <= s && s < 4"},
      {"a piece that does not exist",
       [] {
         hand_tables t;
         cube q;
         q.sticker[2][cm.corner(2, 1)] = 0;  // corner 2, 1, 4 now shows 0, 1, 4
         q.solve(cm.get_remap(0, 1), 2147483647, 0);
       },
       "0 <= ii && ii < cm"},
      {"stage 1 corner in a stage 0 slot",
       [] {
         hand_tables t;
         cube q = turned({{2, 2}});
         q.solve(cm.get_remap(0, 1), 2147483647, 1);
       },
       "0 <= ii && ii < cm"},
      {"stage 1 edge in a stage 0 slot",
       [] {
         hand_tables t;
         cube q = turned({{2, 1}});
         q.solve(cm.get_remap(0, 1), 2147483647, 1);
       },
       "0 <= ii && ii < em"},
      {"piece form under faces that make no orientation",
       [] {
         hand_tables t;
         cube q;
         cube_pieces p;
         pieces_of(q, p);
         solve_pieces(q, p, 0, 2, 2147483647);
       },
       "o < 36 && T.po[o].used"},
      {"tables not bound",
       [] {
         for (int s = 0; s < 4; ++s) mt[s] = mtab();
         cube q = turned({{4, 1}});
         q.solve(cm.get_remap(0, 1), 2147483647, 0);
       },
       "0 <= i && i < sz"},
      // The piece form checks the tables when the pieces are made, and each
      // record's first byte when it reads one.
      {"piece form: empty record for a nonzero index",
       [] {
         hand_tables t;
         worked_records(t);
         cube q = turned({{2, 1}});
         cube_pieces p;
         pieces_of(q, p);
         solve_pieces(q, p, 0, 1, 2147483647);
       },
       "false"},
      {"piece form: tables not bound",
       [] {
         for (int s = 0; s < 4; ++s) mt[s] = mtab();
         cube_pieces p;
         pieces_of(turned({{4, 1}}), p);
       },
       "0 <= i && i < sz"},
      {"piece form: a record past the list's capacity",
       [] {
         hand_tables t;
         worked_records(t);  // stage 0: the turn (4, 1) undone, one move
         cube q = turned({{4, 1}});
         // A full list of moves on two neighbouring faces off face 4's axis.
         int a = 0;
         while (!cm.adjacent(a, 4)) ++a;
         int b = 0;
         while (b == a || !cm.adjacent(b, 4) || !cm.adjacent(a, b)) ++b;
         for (int k = 0; k < cube::max_moves; ++k) q.add_move(k % 2 ? b : a, 1);
         cube_pieces p;
         pieces_of(q, p);
         solve_pieces(q, p, 0, 1, 2147483647);
       },
       "len < cube::max_moves"},
      {"piece form: a table too small for its stage",
       [] {
         hand_tables t;
         mt[2].bind(2, mt[2].sz - 1, mt[2].rs, mt[2].data);
         cube_pieces p;
         pieces_of(cube(), p);
       },
       "0 <= i && i < sz"},
  };
  for (const death_case& c : cases) EXPECT_DEATH(c.call(), literal_regex(c.text)) << c.name;
}

}  // namespace
