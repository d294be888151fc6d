// The producer's choice among solutions of one position, and its stage 0
// search: the same records whatever the number of threads.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "solver/solve_map.h"
#include "tables/search.h"

namespace {

kq7t::solution sol(std::vector<uint8_t> mv) {
  kq7t::solution s;
  s.n = static_cast<uint8_t>(mv.size());
  std::memcpy(s.mv, mv.data(), mv.size());
  return s;
}

struct order_case {
  int stage;
  std::vector<uint8_t> cand, cur;  // moves as 3*face + t
  bool better;
};

TEST(Search, BetterPrefersShortThenNotFace0InStage3ThenFirstBytes) {
  const order_case cases[] = {
      {1, {3, 9}, {3, 9, 12}, true},        // shorter wins
      {1, {3, 9, 12}, {3, 9}, false},
      {1, {3, 12}, {3, 13}, true},          // same length: first bytes
      {1, {3, 13}, {3, 12}, false},
      {1, {3, 12}, {3, 12}, false},         // equal: not better
      {1, {0, 3}, {3, 0}, true},            // face 0 first is fine before stage 3
      {3, {3, 0}, {0, 3}, true},            // stage 3: not starting with face 0 wins
      {3, {0, 3}, {3, 0}, false},
      {3, {0, 3}, {0, 3, 6}, true},         // ... but length comes first
  };
  for (const order_case& c : cases) {
    kq7t::solution cur = sol(c.cur);
    EXPECT_EQ(kq7t::better(c.stage, static_cast<int>(c.cand.size()), c.cand.data(), cur), c.better)
        << "stage " << c.stage << " candidate of " << c.cand.size() << " moves";
  }
  kq7t::solution none;
  uint8_t one = 5;
  EXPECT_TRUE(kq7t::better(0, 1, &one, none));
}

TEST(Search, Stage0IsTheSameForOneAndThreeThreads) {
  kq7t::progress p1, p3;
  kq7t::search_options o1, o3;
  o1.threads = 1;
  o3.threads = 3;
  std::vector<kq7t::solution> a = kq7t::solve_stage(0, o1, p1);
  std::vector<kq7t::solution> b = kq7t::solve_stage(0, o3, p3);
  ASSERT_EQ(a.size(), b.size());
  int found = 0;
  for (size_t r = 0; r < a.size(); ++r) {
    ASSERT_EQ(a[r].n, b[r].n) << r;
    if (a[r].n == 255) continue;
    ++found;
    ASSERT_EQ(std::memcmp(a[r].mv, b[r].mv, a[r].n), 0) << r;
  }
  EXPECT_EQ(found, sm.get_sz(0) - 1);
}

}  // namespace
