// Recovering an answer from its move count: the replayed search keeps the
// solver's own result among the ones it collects, and stops where it says.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "doctor/turning/answer_replay.h"
#include "cube/search_hooks.h"
#include "sim/random_cube.h"
#include "solver/mtab.h"

namespace {

class AnswerReplay : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (int s = 0; s < 4; ++s) mt[s].init(s);
  }
};

std::vector<robot_move> moves_of(const cube& c) {
  std::vector<robot_move> m;
  for (int i = 0; i < c.mv_n; ++i) m.push_back({c.mv_f[i], c.mv_r[i]});
  return m;
}

TEST_F(AnswerReplay, ShortAnswersAreRecoveredExactly) {
  // Seven moves or fewer end the search at once: one answer, whatever the clock.
  std::mt19937_64 rng(5);
  for (int k = 0; k < 12; ++k) {
    SCOPED_TRACE(k);
    const cube scanned = random_scramble(rng, 1 + k % 6);
    cube c = scanned;
    c.solve(3000);
    ASSERT_LE(c.mv_n, 7);
    const answer_replay r = replay_answers(scanned, c.mv_n);
    ASSERT_EQ(r.answers.size(), 1u);
    EXPECT_TRUE(r.answers[0] == moves_of(c));
    EXPECT_FALSE(r.capped);
    EXPECT_EQ(kq7_clock, &clock);  // the seams are the solver's again
    EXPECT_EQ(kq7_search_probe, nullptr);
    EXPECT_EQ(kq7_clock_bound, kq7_step_clock_bound);
  }
}

TEST_F(AnswerReplay, TheSolversAnswerIsAmongTheCollected) {
  // The solver stopped by its deadline somewhere in a run of equal-length
  // results; the replay collects that run and ends at the next shorter one.
  for (uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937_64 rng(seed);
    const cube scanned = random_cube(rng);
    cube c = scanned;
    c.solve(20);
    const answer_replay r = replay_answers(scanned, c.mv_n);
    bool found = false;
    for (const std::vector<robot_move>& a : r.answers) found = found || a == moves_of(c);
    EXPECT_TRUE(found) << r.answers.size() << " answers of " << c.mv_n << " moves";
    EXPECT_TRUE(r.shorter || r.capped);
    if (r.shorter) {
      EXPECT_LT(r.shortest_seen, c.mv_n);
    }
  }
}

TEST_F(AnswerReplay, TheCapEndsTheReplay) {
  std::mt19937_64 rng(9);
  const cube scanned = random_cube(rng);
  // No random cube has an answer of 5 moves: the replay runs into the cap.
  const answer_replay r = replay_answers(scanned, 5, 1000);
  EXPECT_TRUE(r.capped);
  EXPECT_FALSE(r.shorter);
  EXPECT_TRUE(r.answers.empty());
  EXPECT_GE(r.steps, 1000);
  EXPECT_LT(r.steps, 1100);
  // Its first result is already shorter than 60 moves.
  const answer_replay long_one = replay_answers(scanned, 60, 1000);
  EXPECT_TRUE(long_one.answers.empty());
  EXPECT_TRUE(long_one.shorter);
}

}  // namespace
