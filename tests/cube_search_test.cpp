// Search driver: stop rules, the order of pre-move sequences and orientations,
// the deadline across the wrap of a 32-bit clock, and answers on random cubes.
// The clock and an observer of every orientation step are replaced through the
// search's seams.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <random>
#include <utility>
#include <vector>

#include "cube_testing.h"
#include "cube/cube.h"
#include "cube/cube_map.h"
#include "cube/search_hooks.h"
#include "death_case.h"
#include "sim/random_cube.h"
#include "solver/mtab.h"
#include "solver/solve_map.h"

namespace {

// One orientation step as the observer saw it.
struct step {
  move_list pre;
  int f0, f1;
};

// A clock that starts at `start` and advances by `tick` at every reading,
// optionally wrapping at 32 bits as the controller's clock_t does; and a
// recorder of the orientation steps.
struct fake_clock {
  static inline uint64_t now = 0;
  static inline uint64_t tick = 0;
  static inline bool wrap32 = false;
  static inline long reads = 0;
  static inline long fail_from = -1;  // from this reading on, the clock fails
  static inline long fail_every = 0;  // every fail_every-th reading fails
  static clock_t read() {
    ++reads;
    if (fail_from >= 0 && reads > fail_from) return (clock_t)-1;
    if (fail_every > 0 && reads % fail_every == 0) return (clock_t)-1;
    uint64_t v = now;
    now += tick;
    if (wrap32) v &= 0xffffffffu;
    return static_cast<clock_t>(v);
  }
};

std::vector<step> steps;
void record(const cube& path, int f0, int f1) { steps.push_back({list_of(path), f0, f1}); }

// Resets the seams around every test.
class Search : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_clock::now = 0;
    fake_clock::tick = 0;
    fake_clock::wrap32 = false;
    fake_clock::reads = 0;
    fake_clock::fail_from = -1;
    fake_clock::fail_every = 0;
    steps.clear();
    kq7_clock = fake_clock::read;
    kq7_search_probe = record;
    for (int s = 0; s < 4; ++s) mt[s].init(s);
  }
  void TearDown() override {
    kq7_clock = clock;
    kq7_search_probe = nullptr;
  }
};

// The 24 orientations in the order of the search.
const int orient[24][2] = {{0, 3}, {0, 4}, {0, 1}, {0, 5}, {1, 0}, {1, 4}, {1, 2}, {1, 5},
                           {2, 1}, {2, 4}, {2, 3}, {2, 5}, {3, 2}, {3, 4}, {3, 0}, {3, 5},
                           {4, 0}, {4, 3}, {4, 2}, {4, 1}, {5, 0}, {5, 1}, {5, 2}, {5, 3}};

// A cube whose shortest result stays at 8 moves or more for the first depths.
cube hard_cube() {
  std::mt19937_64 rng(7);
  return random_cube(rng);
}

// Sets the clock's tick so that a search with the returned budget passes its
// deadline at the reading after step k (one reading at the start, then one
// after every orientation step).
int budget_for_steps(int k) {
  const uint64_t t = static_cast<uint64_t>(k) * k / 1000 + 1000;  // ms
  fake_clock::tick = (1000 * t + k - 1) / k;
  EXPECT_GE(fake_clock::tick * k, 1000 * t);
  EXPECT_LT(fake_clock::tick * (k - 1), 1000 * t);
  return static_cast<int>(t);
}

TEST_F(Search, SolvedCubeStopsAtOnce) {
  for (int t : {0, 3000}) {
    steps.clear();
    fake_clock::reads = 0;
    cube c;
    c.solve(t);
    EXPECT_EQ(c.mv_n, 0);
    EXPECT_TRUE(c.is_solved());
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].f0, 0);
    EXPECT_EQ(steps[0].f1, 3);
    EXPECT_EQ(fake_clock::reads, 1);  // the start only: 0 moves stop before the time test
  }
}

TEST_F(Search, ShortResultStopsRightAfterItsOrientation) {
  // Five-move scrambles: the first orientation that gives fewer than 8 moves
  // ends the search, even when a later one would be shorter.
  std::mt19937_64 rng(11);
  int checked = 0;
  for (int i = 0; i < 40; ++i) {
    const cube c0 = random_scramble(rng, 5);
    // The results of the orientations at depth 0, in order.
    int first_short = -1;
    move_list want;
    for (int o = 0; o < 24 && first_short < 0; ++o) {
      cube w;
      w.take_stickers(c0);
      ASSERT_TRUE(w.solve(cm.get_remap(orient[o][0], orient[o][1]), 2147483647, 0));
      if (w.mv_n <= 7) {
        first_short = o;
        want = list_of(w);
      }
    }
    if (first_short < 0) continue;
    ++checked;
    steps.clear();
    cube c = c0;
    c.solve(3000);  // the clock stands still: only the length can stop it
    EXPECT_EQ(static_cast<int>(steps.size()), first_short + 1);
    // Earlier results were longer, so the short one is the answer.
    EXPECT_EQ(list_of(c), want);
  }
  EXPECT_GT(checked, 20);
}

TEST_F(Search, BudgetZeroGivesTheFirstOrientationsResult) {
  std::mt19937_64 rng(3);
  for (int i = 0; i < 50; ++i) {
    const cube c0 = random_cube(rng);
    cube w;
    w.take_stickers(c0);
    ASSERT_TRUE(w.solve(cm.get_remap(0, 3), 2147483647, 0));
    steps.clear();
    fake_clock::tick = 1;
    cube c = c0;
    c.solve(0);
    EXPECT_EQ(list_of(c), list_of(w));
    EXPECT_EQ(steps.size(), 1u);
  }
}

TEST_F(Search, DepthOneOrderAndEveryOrientation) {
  // Deadline at the last orientation of depth 1: 24 + 18 * 24 steps.
  const int k = 24 + 18 * 24;
  const int t = budget_for_steps(k);
  cube c = hard_cube();
  const cube before = c;
  c.solve(t);
  ASSERT_EQ(static_cast<int>(steps.size()), k);
  EXPECT_EQ(fake_clock::reads, 1 + k);
  EXPECT_TRUE(same_stickers(c, before));
  for (int i = 0; i < k; ++i) {
    EXPECT_EQ(steps[i].f0, orient[i % 24][0]) << i;
    EXPECT_EQ(steps[i].f1, orient[i % 24][1]) << i;
  }
  for (int i = 0; i < 24; ++i) EXPECT_TRUE(steps[i].pre.empty());
  const int turns[3] = {1, 2, -1};
  for (int j = 0; j < 18; ++j)
    for (int o = 0; o < 24; ++o)
      EXPECT_EQ(steps[24 + 24 * j + o].pre, (move_list{{j / 3, turns[j % 3]}})) << j;
}

int turn_rank(int r) { return r == 1 ? 0 : r == 2 ? 1 : 2; }

TEST_F(Search, DepthTwoTriesTheCanonicalPairsInOrder) {
  const int k = 24 + 18 * 24 + 243 * 24;
  const int t = budget_for_steps(k);
  cube c = hard_cube();
  c.solve(t);
  ASSERT_EQ(static_cast<int>(steps.size()), k);
  std::vector<move_list> seqs;
  for (int i = 24 + 18 * 24; i < k; i += 24) {
    for (int o = 1; o < 24; ++o) EXPECT_EQ(steps[i + o].pre, steps[i].pre);
    seqs.push_back(steps[i].pre);
  }
  ASSERT_EQ(seqs.size(), 243u);
  bool zero_then_two = false;
  for (size_t i = 0; i < seqs.size(); ++i) {
    const move_list& s = seqs[i];
    ASSERT_EQ(s.size(), 2u);
    const int a = s[0].first, b = s[1].first;
    EXPECT_NE(a, b);
    EXPECT_FALSE(a == 2 && b == 0);
    EXPECT_FALSE((a == 3 && b == 1) || (a == 5 && b == 4));
    if (a == 0 && b == 2) zero_then_two = true;
    if (i > 0) {
      auto key = [](const move_list& m) {
        return std::vector<int>{m[0].first, turn_rank(m[0].second), m[1].first, turn_rank(m[1].second)};
      };
      EXPECT_LT(key(seqs[i - 1]), key(s)) << i;
    }
  }
  EXPECT_TRUE(zero_then_two);
}

TEST_F(Search, KeepsTheLastOfTheShortestResultsFound) {
  // Replays the recorded steps with the stage solve and the same limits: the
  // answer is the last result of the smallest length.
  const int k = 24 + 18 * 24;
  const int t = budget_for_steps(k);
  cube c = hard_cube();
  c.solve(t);
  ASSERT_EQ(static_cast<int>(steps.size()), k);
  int best = 2147483647;
  move_list want;
  int equal_replacements = 0;
  for (const step& s : steps) {
    // The work cube: the scanned stickers turned by the pre-moves, list = pre-moves.
    cube w;
    w.take_stickers(c);
    for (auto [f, r] : s.pre) {
      w.rot(f, r);
      w.add_move(f, r);
    }
    if (w.solve(cm.get_remap(s.f0, s.f1), best, 0) && w.mv_n <= best) {
      if (w.mv_n == best) ++equal_replacements;
      best = w.mv_n;
      want = list_of(w);
    }
  }
  EXPECT_EQ(list_of(c), want);
  EXPECT_GT(equal_replacements, 0);  // the case the rule decides occurs here
}

TEST_F(Search, DeadlineAcrossTheClockWrap) {
  // Start 300 ticks before 2^32, budget 1 ms: the deadline lies past the wrap.
  // The search must take exactly the 10 steps it takes without a wrap.
  for (bool wrap : {true, false}) {
    steps.clear();
    fake_clock::reads = 0;
    fake_clock::now = 0xffffffffu - 300;
    fake_clock::tick = 100;
    fake_clock::wrap32 = wrap;
    cube c = hard_cube();
    c.solve(1);
    EXPECT_EQ(steps.size(), 10u) << wrap;
    EXPECT_LT(c.mv_n, 100);
  }
  // And the same count far from the wrap.
  steps.clear();
  fake_clock::now = 5;
  fake_clock::tick = 100;
  cube c = hard_cube();
  c.solve(1);
  EXPECT_EQ(steps.size(), 10u);
}

// A reading of -1 between good ones is a genuine value of a 32-bit clock (or
// a passing failure): the deadline alone ends the search, after the same 10
// steps as with a clock that never fails.
TEST_F(Search, ClockReadingsOfMinusOneBetweenGoodOnesAreIgnored) {
  // Every `every`-th reading fails and the clock does not advance on it; the
  // deadline is the 10th good reading after the start (reading 1), which
  // follows step `steps` (step k is followed by reading k + 1).
  struct row {
    long every, steps;
  };
  for (const row r : {row{2, 20}, row{3, 15}, row{7, 11}}) {
    steps.clear();
    fake_clock::reads = 0;
    fake_clock::now = 5;
    fake_clock::tick = 100;
    fake_clock::fail_every = r.every;
    cube c = hard_cube();
    c.solve(1);
    EXPECT_EQ(static_cast<long>(steps.size()), r.steps) << r.every;
  }
}

TEST_F(Search, FailedClockEndsTheSearchOnceASolutionExists) {
  for (long from : {0L, 1L, 5L}) {
    steps.clear();
    fake_clock::reads = 0;
    fake_clock::fail_from = from;
    cube c = hard_cube();
    const cube before = c;
    c.solve(3000);
    // Reading `from` + 1 fails; the start is reading 1, so the first failed
    // reading follows step max(from, 1), and the search ends at the
    // kq7_clock_failures-th failed reading in a row.
    const long first = from < 1 ? 1 : from;
    EXPECT_EQ(static_cast<long>(steps.size()), first + kq7_clock_failures - 1) << from;
    cube check = before;
    for (int i = 0; i < c.mv_n; ++i) check.rot(c.mv_f[i], c.mv_r[i]);
    EXPECT_TRUE(check.is_solved());
  }
}

// Checks of one answer: it solves the cube, is short enough for the list,
// never turns one face twice in a row, and the cube's stickers are unchanged.
void check_answer(const cube& before, const cube& after, const char* what, int i) {
  EXPECT_TRUE(same_stickers(before, after)) << what << i;
  ASSERT_GE(after.mv_n, 0) << what << i;
  EXPECT_LE(after.mv_n, 100) << what << i;
  cube check = before;
  for (int k = 0; k < after.mv_n; ++k) {
    if (k > 0) {
      EXPECT_NE(after.mv_f[k], after.mv_f[k - 1]) << what << i;
    }
    const int r = after.mv_r[k];
    EXPECT_TRUE(r == 1 || r == 2 || r == -1) << what << i;
    check.rot(after.mv_f[k], r);
  }
  EXPECT_TRUE(check.is_solved()) << what << i;
}

TEST_F(Search, RandomCubesAreSolved) {
  kq7_clock = clock;  // the real processor clock
  kq7_search_probe = nullptr;
  std::mt19937_64 rng(2024);
  for (int i = 0; i < 400; ++i) {
    cube c = random_cube(rng);
    const cube before = c;
    c.solve(0);
    check_answer(before, c, "budget 0, cube ", i);
  }
  for (int i = 0; i < 60; ++i) {
    cube c = i % 2 ? random_cube(rng) : random_scramble(rng, 1 + i % 12);
    const cube before = c;
    c.solve(3);
    check_answer(before, c, "budget 3 ms, cube ", i);
  }
}

// Probes that corrupt the path cube's list, to reach the pre-move checks.
void move_face_away(const cube& path, int, int) {
  cube& p = const_cast<cube&>(path);
  if (p.mv_n == 1 && p.mv_f[0] == 0) p.mv_f[0] = 2;  // the next quarter turn of 0 appends
}
void stop_cancel(const cube& path, int, int) {
  cube& p = const_cast<cube&>(path);
  if (p.mv_n == 1 && p.mv_r[0] == -1) p.mv_r[0] = 1;  // the fourth quarter turn makes 2
}

using SearchDeathTest = Search;

TEST_F(SearchDeathTest, PreMoveChecks) {
  const death_case cases[] = {
      {"second quarter turn appended",
       [] {
         kq7_search_probe = move_face_away;
         cube c = hard_cube();
         c.solve(3000);
       },
       "mv_n == n"},
      {"fourth quarter turn does not cancel",
       [] {
         kq7_search_probe = stop_cancel;
         cube c = hard_cube();
         c.solve(3000);
       },
       "mv_n == n-1"},
  };
  for (const death_case& c : cases) EXPECT_DEATH(c.call(), literal_regex(c.text)) << c.name;
}

}  // namespace
