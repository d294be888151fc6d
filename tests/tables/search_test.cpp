// The producer's choice among solutions of one position, its stage 0 search
// (the same records whatever the number of threads), and the canonical keys
// of its stage 3 join and the corners' word that its enumeration reads.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "solver/solve_map.h"
#include "tables/search.h"
#include "tables/search_parts.h"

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

// The join key of stage 3 after the moves: corners of slots 7 to 4, then
// edges of slots 11 to 4.
std::array<uint8_t, 12> join_key(const std::vector<uint8_t>& mv, int sym) {
  kq7t::piece_state p = kq7t::home_state();
  for (uint8_t m : mv) kq7t::apply(p, kq7t::sym_move(sym, m));
  std::array<uint8_t, 12> k;
  for (int i = 0; i < 4; ++i) k[i] = p.c[7 - i];
  for (int i = 0; i < 8; ++i) k[4 + i] = p.e[11 - i];
  return k;
}

// The join meets a pair of halves only if their common key has a canonical
// image: every orbit must have exactly one canonical key, and the image
// tables must agree with the images of the moves themselves. Short lists
// leave keys that some symmetries fix, where the edges decide.
TEST(Search, EveryOrbitOfAJoinKeyHasOneCanonicalKey) {
  const kq7t::key_canon& kc = kq7t::key_canon::get();
  std::mt19937 rng(5);
  const std::vector<std::vector<uint8_t>> fixed = {{}, {0}, {7, 0, 8}, {3, 0, 5, 0, 3, 0, 5}, {7, 1, 7}};
  for (int trial = 0; trial < 2000; ++trial) {
    std::vector<uint8_t> mv;
    if (trial < static_cast<int>(fixed.size())) {
      mv = fixed[trial];
    } else {
      mv.resize(1 + rng() % (trial % 2 ? 4 : 12));
      for (uint8_t& m : mv) m = static_cast<uint8_t>(rng() % 18);
    }
    std::array<uint8_t, 12> key = join_key(mv, 0);
    std::set<std::array<uint8_t, 12>> canonical;
    for (int k = 0; k < kq7t::n_syms; ++k) {
      std::array<uint8_t, 12> img = join_key(mv, k), tab;
      kc.image(k, key.data(), key.data() + 4, tab.data(), tab.data() + 4);
      ASSERT_EQ(tab, img) << "trial " << trial << ", symmetry " << k;
      if (kc.canonical(kc.corner_mask(img.data()), img.data() + 4)) canonical.insert(img);
    }
    ASSERT_EQ(canonical.size(), 1u) << "trial " << trial;
  }
}

// The enumeration skips a last move, or the edges of one, on the corners'
// word alone: its moves kept must be exactly those after which the mask
// holds the identity, and its ties bit set exactly when one of them leaves
// a mask with other symmetries too.
TEST(Search, TheCornersWordNamesTheMovesThatKeepACanonicalKey) {
  const kq7t::key_canon& kc = kq7t::key_canon::get();
  const kq7t::piece_moves& t = kq7t::moves();
  std::mt19937 rng(9);
  int ties = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    kq7t::piece_state p = kq7t::home_state();
    for (int k = static_cast<int>(rng() % 9); k > 0; --k) kq7t::apply(p, static_cast<int>(rng() % 18));
    uint8_t c[4] = {p.c[7], p.c[6], p.c[5], p.c[4]};
    uint32_t info = kc.corner_info(c);
    ASSERT_EQ(kq7t::key_canon::mask_of(info), kc.corner_mask(c));
    bool tie = false;
    for (int m = 0; m < 18; ++m) {
      uint8_t after[4];
      for (int i = 0; i < 4; ++i) after[i] = t.corner[m][c[i]];
      uint8_t mask = kc.corner_mask(after);
      ASSERT_EQ(kq7t::key_canon::kept_of(info) >> m & 1, mask & 1u) << "trial " << trial << ", move " << m;
      tie = tie || ((mask & 1) && mask != 1);
    }
    ASSERT_EQ(kq7t::key_canon::ties_after(info), tie) << "trial " << trial;
    ties += tie;
  }
  EXPECT_GT(ties, 0);
}

}  // namespace
