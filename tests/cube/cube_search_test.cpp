// Search driver: stop rules, the order of pre-move sequences and orientations,
// the deadline across the wrap of a 32-bit clock, and answers on random cubes.
// The clock and an observer of every orientation step are replaced through the
// search's seams.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <random>
#include <string>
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
#include "reference/stage_solve_ref.h"

namespace {

// One orientation step as the observer saw it.
struct step {
  move_list pre;
  int f0, f1;
};

std::vector<step> steps;
void record(const cube& path, int f0, int f1) { steps.push_back({list_of(path), f0, f1}); }

// A processor clock driven by the orientation steps, as a process's clock is
// by its work: it reads `now` before the first step and advances by `tick`
// per step, or, when `at` is set, reads at[k] after step k (past the last
// entry it advances by 1 per step). Optionally wrapped at 32 bits as the
// controller's clock_t is. Failures are counted in readings.
struct fake_clock {
  static inline uint64_t now = 0;
  static inline uint64_t tick = 0;
  static inline const std::vector<uint64_t>* at = nullptr;
  static inline bool wrap32 = false;
  static inline long reads = 0;
  static inline std::vector<long> read_at;  // steps done at each reading
  static inline long fail_from = -1;  // from this reading on, the clock fails
  static inline long fail_every = 0;  // every fail_every-th reading fails
  static uint64_t value(long k) {
    if (at == nullptr) return now + tick * static_cast<uint64_t>(k);
    const long last = static_cast<long>(at->size()) - 1;
    return k <= last ? (*at)[k] : at->back() + static_cast<uint64_t>(k - last);
  }
  static clock_t read() {
    ++reads;
    read_at.push_back(static_cast<long>(steps.size()));
    if (fail_from >= 0 && reads > fail_from) return (clock_t)-1;
    if (fail_every > 0 && reads % fail_every == 0) return (clock_t)-1;
    uint64_t v = value(static_cast<long>(steps.size()));
    if (wrap32) v &= 0xffffffffu;
    return static_cast<clock_t>(v);
  }
};

// Resets the seams around every test.
class Search : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_clock::now = 0;
    fake_clock::tick = 0;
    fake_clock::at = nullptr;
    fake_clock::wrap32 = false;
    fake_clock::reads = 0;
    fake_clock::read_at.clear();
    fake_clock::fail_from = -1;
    fake_clock::fail_every = 0;
    steps.clear();
    kq7_clock = fake_clock::read;
    kq7_search_probe = record;
    wall_clock_ = kq7_wall_clock;
    wall_bounds_ = kq7_wall_bounds;
    for (int s = 0; s < 4; ++s) mt[s].init(s);
  }
  void TearDown() override {
    kq7_clock = clock;
    kq7_clock_bound = kq7_step_clock_bound;
    kq7_search_probe = nullptr;
    kq7_wall_clock = wall_clock_;
    kq7_wall_bounds = wall_bounds_;
  }

 private:
  uint64_t (*wall_clock_)() = nullptr;
  clock_t (*wall_bounds_)() = nullptr;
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
// deadline at step k. The tick stays within the bound of the clock's advance
// per step, so the search stops right there.
int budget_for_steps(int k) {
  const uint64_t t = static_cast<uint64_t>(k) * k / 1000 + 1000;  // ms
  fake_clock::tick = (1000 * t + k - 1) / k;
  EXPECT_GE(fake_clock::tick * k, 1000 * t);
  EXPECT_LT(fake_clock::tick * (k - 1), 1000 * t);
  EXPECT_LE(fake_clock::tick, kq7_step_clock_bound);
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

// The search written the plain way, ended after max_steps orientation steps
// or at a result below 8 moves: its own walk of the canonical pre-move
// sequences in the search's order, the 24 orientations, and the plain stage
// solve (an index scan of the stickers per stage, every record appended
// whole) with the best length so far as the limit. Whatever the search skips
// or cuts short, it must stop with this answer after the same steps.
struct plain_search {
  long max_steps = 0;
  long steps = 0;
  int best = 2147483647;
  move_list answer;

  bool sweep(const cube& path) {
    for (const auto& o : orient) {
      cube work = path;
      ++steps;
      if (stage_solve_ref(work, cm.get_remap(o[0], o[1]), best, 0) && work.mv_n <= best) {
        best = work.mv_n;
        answer = list_of(work);
      }
      if (best <= 7) return true;
      if (best != 2147483647 && steps >= max_steps) return true;
    }
    return false;
  }
  bool walk(const cube& path, int n) {
    if (path.mv_n >= n) return sweep(path);
    for (int f = 0; f < 6; ++f) {
      bool allowed = true;
      for (int i = path.mv_n - 1; i >= 0 && !cm.adjacent(f, path.mv_f[i]); --i)
        if (path.mv_f[i] >= f) allowed = false;
      if (!allowed) continue;
      for (int t : {1, 2, -1}) {
        cube next = path;
        next.rot(f, t);
        next.add_move(f, t);
        if (walk(next, n)) return true;
      }
    }
    return false;
  }
  void run(const cube& c) {
    cube path;
    path.take_stickers(c);
    for (int n = 0; !walk(path, n); ++n) {
    }
  }
};

TEST_F(Search, StopsWithThePlainSearchsAnswerAfterTheSameSteps) {
  // On a clock that reaches the deadline at step k: random cubes stopped in
  // depths 0 to 3, scrambles that stop below 8 moves, and the worked
  // examples' cubes (one turn of a face, solved under some orientations at once).
  std::mt19937_64 rng(41);
  struct run_case {
    cube c;
    long k;
  };
  std::vector<run_case> cases;
  for (long k : {200L, 24L + 18 * 24 + 7, 3000L, 6288L, 9000L, 30000L}) cases.push_back({random_cube(rng), k});
  for (int n : {6, 8, 9, 10}) cases.push_back({random_scramble(rng, n), 6000});
  for (auto [f, r] : move_list{{4, 1}, {0, 1}, {2, -1}}) {
    cube c;
    c.rot(f, r);
    cases.push_back({c, 200});
  }
  long short_stops = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    plain_search want;
    want.max_steps = cases[i].k;
    want.run(cases[i].c);
    steps.clear();
    const int k = static_cast<int>(cases[i].k);
    int t = 3000;  // a budget whose ticks per step stay within the bound
    if (k <= 9000) {
      t = budget_for_steps(k);
    } else {
      fake_clock::tick = (3000000 + k - 1) / k;
      ASSERT_LT(fake_clock::tick * (k - 1), 3000000u);
    }
    cube c = cases[i].c;
    c.solve(t);
    EXPECT_EQ(static_cast<long>(steps.size()), want.steps);
    EXPECT_EQ(list_of(c), want.answer);
    short_stops += want.steps < cases[i].k;
  }
  EXPECT_GE(short_stops, 4);  // both stop rules are met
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
// a passing failure): the deadline alone ends the search, at the first good
// reading at or past it. Budget 1 ms, 100 ticks per step: the clock is read
// after every step (step k is followed by reading k + 1) and shows the
// deadline from step 10 on.
TEST_F(Search, ClockReadingsOfMinusOneBetweenGoodOnesAreIgnored) {
  struct row {
    long every, steps;
  };
  for (const row r : {row{2, 10}, row{3, 10}, row{11, 11}, row{1000, 10}}) {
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
  // The clock stands still: each good reading leaves the whole budget, so the
  // next comes budget / bound steps later (300 for 3000 ms). Reading 1 is the
  // start and reading `from` + 1 the first that fails; from then on the search
  // reads after every step and ends at the kq7_clock_failures-th failed
  // reading in a row. A failed start leaves no step unread.
  const long gap = 3000000 / kq7_step_clock_bound;
  for (long from : {0L, 1L, 5L}) {
    steps.clear();
    fake_clock::reads = 0;
    fake_clock::read_at.clear();
    fake_clock::fail_from = from;
    cube c = hard_cube();
    const cube before = c;
    c.solve(3000);
    const long first = from == 0 ? 1 : from * gap;
    EXPECT_EQ(static_cast<long>(steps.size()), first + kq7_clock_failures - 1) << from;
    const std::vector<long>& at = fake_clock::read_at;
    ASSERT_EQ(static_cast<long>(at.size()), (from == 0 ? 1 : from) + kq7_clock_failures) << from;
    for (long j = 1; j < static_cast<long>(at.size()); ++j)
      ASSERT_EQ(at[j], j < from ? j * gap : first + (j - (from == 0 ? 1 : from))) << from << " reading " << j;
    cube check = before;
    for (int i = 0; i < c.mv_n; ++i) check.rot(c.mv_f[i], c.mv_r[i]);
    EXPECT_TRUE(check.is_solved());
  }
}

// What a search on a step-driven clock did.
struct clocked_run {
  long steps;
  move_list answer;
  std::vector<long> read_at;
};

// Runs the search of c0 with budget t ms on the clock at[] (at[k]: the value
// after step k), relying on the given bound of the clock's advance per step.
clocked_run run_on_clock(const cube& c0, const std::vector<uint64_t>& at, int t, uint32_t bound, bool wrap) {
  steps.clear();
  fake_clock::reads = 0;
  fake_clock::read_at.clear();
  fake_clock::at = &at;
  fake_clock::wrap32 = wrap;
  kq7_clock_bound = bound;
  cube c = c0;
  c.solve(t);
  kq7_clock_bound = kq7_step_clock_bound;
  fake_clock::at = nullptr;
  return {static_cast<long>(steps.size()), list_of(c), fake_clock::read_at};
}

// The first step after which the clock shows the budget spent.
long deadline_step(const std::vector<uint64_t>& at, int t) {
  for (long k = 1; k < static_cast<long>(at.size()); ++k)
    if (at[k] - at[0] >= 1000u * static_cast<uint64_t>(t)) return k;
  return -1;
}

// A clock of `n` steps from `start`, each step advancing by adv(k) for step k.
template <class Advance>
std::vector<uint64_t> clock_of(uint64_t start, long n, Advance adv) {
  std::vector<uint64_t> at{start};
  for (long k = 1; k <= n; ++k) at.push_back(at.back() + adv(k));
  return at;
}

struct clock_case {
  std::string name;
  std::vector<uint64_t> at;
  int t;
  bool wrap;
};

// Clock sequences that never advance more than the bound in one step: smooth
// ones of every speed, a tick-charged clock that stands still and jumps by a
// whole tick (the bound) every few steps, small steps mixed with whole ticks,
// a tick at every step (the worst case), budgets around one tick, and a
// start near the wrap of a 32-bit clock.
std::vector<clock_case> bounded_clocks() {
  const uint64_t B = kq7_step_clock_bound;
  std::mt19937_64 rng(99);
  std::vector<clock_case> cases;
  auto add = [&](std::string name, uint64_t start, int t, bool wrap, auto adv) {
    // Long enough to reach the deadline even if no step advanced past a tick.
    const long n = 1000L * t / static_cast<long>(B) + 1;
    std::vector<uint64_t> at = clock_of(start, 1, adv);
    while (at.back() - at[0] < 1000u * static_cast<uint64_t>(t) || static_cast<long>(at.size()) <= n)
      at.push_back(at.back() + adv(static_cast<long>(at.size())));
    cases.push_back({std::move(name), std::move(at), t, wrap});
  };
  for (uint64_t c : {1u, 37u, 100u, 2500u, 9999u, 10000u}) {
    const int t = c < 150 ? static_cast<int>(c * 20) : 3000;  // at most 20,000 steps
    add("smooth " + std::to_string(c), 1000 + rng() % 5000, t, false, [c](long) { return c; });
  }
  for (int i = 0; i < 8; ++i) {
    const long m = 1 + static_cast<long>(rng() % 30), phase = static_cast<long>(rng() % m);
    add("a tick every " + std::to_string(m) + " steps", rng() % 100000, 3000, false,
        [=](long k) { return k % m == phase ? B : 0; });
  }
  for (int i = 0; i < 6; ++i) {
    const uint64_t seed = rng();
    add("small steps and ticks " + std::to_string(i), rng() % 100000, 300, false, [seed](long k) {
      std::mt19937_64 r(seed + static_cast<uint64_t>(k));
      return r() % 200 == 0 ? uint64_t{kq7_step_clock_bound} : r() % 61;
    });
  }
  for (int t : {0, 1, 9, 10, 11, 25, 3000}) add("a tick every step", rng() % 100000, t, false, [](long) { return B; });
  for (int i = 0; i < 4; ++i) {
    const uint64_t c = 1 + rng() % B;
    add("across the 32-bit wrap, " + std::to_string(c) + " per step", 0x100000000u - 1000000 - rng() % 2000000,
        3000, true, [c](long) { return c; });
  }
  return cases;
}

TEST_F(Search, ClockWithinTheBoundStopsWhereReadingEveryStepDoes) {
  // The same orientation and the same answer as a search that reads after
  // every step, and a reading only when the deadline can have come: after a
  // reading that leaves R ticks, ceil(R / bound) steps later.
  const uint64_t B = kq7_step_clock_bound;
  std::mt19937_64 rng(13);
  long reads = 0, every_step_reads = 0;
  for (const clock_case& k : bounded_clocks()) {
    SCOPED_TRACE(k.name + ", budget " + std::to_string(k.t) + " ms");
    const cube c0 = random_cube(rng);
    const long want = deadline_step(k.at, k.t);
    ASSERT_GT(want, 0);
    const clocked_run every = run_on_clock(c0, k.at, k.t, kq7_read_every_step, k.wrap);
    const clocked_run r = run_on_clock(c0, k.at, k.t, kq7_step_clock_bound, k.wrap);
    EXPECT_EQ(every.steps, want);
    EXPECT_EQ(r.steps, want);
    EXPECT_EQ(r.answer, every.answer);
    EXPECT_EQ(static_cast<long>(every.read_at.size()), want + 1);
    reads += static_cast<long>(r.read_at.size());
    every_step_reads += static_cast<long>(every.read_at.size());
    const uint64_t deadline = k.at[0] + 1000u * static_cast<uint64_t>(k.t);
    ASSERT_EQ(r.read_at[0], 0);
    for (size_t j = 0; j + 1 < r.read_at.size(); ++j) {
      const uint64_t left = deadline - k.at[r.read_at[j]];
      ASSERT_LE(k.at[r.read_at[j]], deadline) << "reading " << j;  // equal: a budget of 0
      const long gap = left == 0 ? 1 : static_cast<long>((left + B - 1) / B);
      ASSERT_EQ(r.read_at[j + 1] - r.read_at[j], gap) << "reading " << j;
    }
  }
  EXPECT_LT(reads * 5, every_step_reads);
}

// The real time beside the fake processor clock: its value at step k less
// lag(k), 0 to the bound (a tick charged ahead of the real time), so the
// processor time between two moments never passes the real time between
// them by more than the bound, as for a thread that never waits (waiting
// only adds real time). Stopped: it stands still; failing: it cannot be read.
struct fake_wall {
  enum { runs, stopped, fails } how = runs;
  static inline int how_now = 0;
  static inline uint64_t (*lag)(long) = nullptr;
  static inline long reads = 0;
  static uint64_t read() {
    ++reads;
    if (how_now == stopped) return 7;
    if (how_now == fails) return UINT64_MAX;
    const long k = static_cast<long>(steps.size());
    return (uint64_t{1} << 40) + fake_clock::value(k) - lag(k);
  }
};

TEST_F(Search, RealTimeSparesClockReadingsNotSteps) {
  // With the real time as a bound, on every clock within the bound and real
  // time that trails it by up to the bound at any step: the search stops
  // where reading after every step does, with the same answer, and reads
  // the processor clock far less often. Real time that cannot be read
  // spares nothing; real time that stopped still ends the search, late by
  // at most the steps of kq7_wall_readings_max readings.
  const uint64_t B = kq7_step_clock_bound;
  std::mt19937_64 rng(17);
  kq7_wall_bounds = fake_clock::read;
  uint64_t (*const lags[])(long) = {
      [](long) { return uint64_t{0}; },
      [](long k) { return k % 2 ? uint64_t{kq7_step_clock_bound} : 0; },
      [](long k) { return std::mt19937_64(static_cast<uint64_t>(k))() % (kq7_step_clock_bound + 1); }};
  long plain_reads = 0, spared_reads = 0;
  for (const clock_case& k : bounded_clocks()) {
    SCOPED_TRACE(k.name + ", budget " + std::to_string(k.t) + " ms");
    const cube c0 = random_cube(rng);
    const long want = deadline_step(k.at, k.t);
    kq7_wall_clock = nullptr;
    const clocked_run plain = run_on_clock(c0, k.at, k.t, B, k.wrap);
    ASSERT_EQ(plain.steps, want);
    kq7_wall_clock = fake_wall::read;
    for (size_t l = 0; l < std::size(lags); ++l) {
      fake_wall::how_now = fake_wall::runs;
      fake_wall::lag = lags[l];
      const clocked_run r = run_on_clock(c0, k.at, k.t, B, k.wrap);
      EXPECT_EQ(r.steps, want) << "lag " << l;
      EXPECT_EQ(r.answer, plain.answer) << "lag " << l;
      EXPECT_LE(r.read_at.size(), plain.read_at.size()) << "lag " << l;
      // Budgets of a few ticks are read at every step near their end either way.
      if (k.t >= 300) {
        plain_reads += static_cast<long>(plain.read_at.size());
        spared_reads += static_cast<long>(r.read_at.size());
      }
    }
    fake_wall::how_now = fake_wall::fails;
    const clocked_run failing = run_on_clock(c0, k.at, k.t, B, k.wrap);
    EXPECT_EQ(failing.steps, want);
    EXPECT_EQ(failing.read_at, plain.read_at);
    if (k.t == 3000 && !k.wrap) {
      fake_wall::how_now = fake_wall::stopped;
      fake_wall::reads = 0;
      const clocked_run stopped = run_on_clock(c0, k.at, k.t, B, k.wrap);
      EXPECT_GE(stopped.steps, want);
      EXPECT_LE(stopped.steps, want + kq7_wall_readings_max * 1000L * k.t / static_cast<long>(B));
      EXPECT_LE(stopped.answer.size(), plain.answer.size());
      EXPECT_GT(fake_wall::reads, 0);
    }
  }
  EXPECT_LT(spared_reads * 2, plain_reads);
}

TEST_F(Search, ClockBeyondTheBoundOverrunsByTheSkippedStepsAtMost) {
  // Jumps larger than the bound: the whole budget at once, three ticks among
  // small steps, two ticks at once every few steps. The search stops at or
  // after the step that reached the deadline, fewer than budget / bound
  // steps later, with the answer it held at the step where it stopped.
  const uint64_t B = kq7_step_clock_bound;
  std::mt19937_64 rng(31);
  std::vector<clock_case> cases;
  for (int i = 0; i < 6; ++i) {
    const long d = 1 + static_cast<long>(rng() % 2000);
    const int t = i % 2 ? 3000 : 50 + static_cast<int>(rng() % 1000);
    cases.push_back({"budget at once at step " + std::to_string(d), clock_of(rng() % 1000, d, [=](long k) {
                       return k == d ? 1000u * static_cast<uint64_t>(t) : 0;
                     }),
                     t, false});
  }
  for (int i = 0; i < 6; ++i) {
    const long j = 1 + static_cast<long>(rng() % 20000);
    cases.push_back({"three ticks at step " + std::to_string(j),
                     clock_of(0, 30000, [=](long k) { return k == j ? 3 * B : uint64_t{100}; }), 3000, false});
  }
  for (int i = 0; i < 4; ++i) {
    const long m = 2 + static_cast<long>(rng() % 20);
    cases.push_back({"two ticks every " + std::to_string(m) + " steps",
                     clock_of(rng() % 1000, 200 * m, [=](long k) { return k % m == 0 ? 2 * B : 0; }), 3000, false});
  }
  const long limit = 3000000 / static_cast<long>(B);  // ceil(budget / bound) for the largest budget
  long overrun = 0;
  for (const clock_case& k : cases) {
    SCOPED_TRACE(k.name + ", budget " + std::to_string(k.t) + " ms");
    const cube c0 = random_cube(rng);
    const long d = deadline_step(k.at, k.t);
    ASSERT_GT(d, 0);
    const clocked_run r = run_on_clock(c0, k.at, k.t, kq7_step_clock_bound, false);
    EXPECT_GE(r.steps, d);
    EXPECT_LT(r.steps - d, (1000L * k.t + static_cast<long>(B) - 1) / static_cast<long>(B));
    EXPECT_LT(r.steps - d, limit);
    overrun += r.steps - d;
    // The answer of a search whose deadline came exactly there.
    std::vector<uint64_t> there =
        clock_of(0, r.steps, [&](long s) { return s == r.steps ? 1000u * static_cast<uint64_t>(k.t) : 0; });
    const clocked_run every = run_on_clock(c0, there, k.t, kq7_read_every_step, false);
    EXPECT_EQ(every.steps, r.steps);
    EXPECT_EQ(every.answer, r.answer);
  }
  EXPECT_GT(overrun, 0);  // the skipped steps do show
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
      {"no bound on the clock's advance per step",
       [] {
         kq7_clock_bound = 0;
         cube c = hard_cube();
         c.solve(3000);
       },
       "kq7_clock_bound != 0"},
  };
  for (const death_case& c : cases) EXPECT_DEATH(c.call(), literal_regex(c.text)) << c.name;
}

}  // namespace
