// Table records: the decoder on the worked records, the encoder's round trip
// over every legal length, and record lookup through a bound table.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "death_case.h"
#include "solver/mtab.h"

namespace {

using moves = std::vector<std::pair<int, int>>;

// Turns the decoder's two parallel arrays into face and turn pairs. A refused record comes back as
// the single pair (-1, -1), which no real move can equal, so a caller can tell it from a decoded
// one.
moves decoded(const std::vector<unsigned char>& rec) {
  // 17 is the longest sequence a nine-byte record holds: one move in the first byte and two in
  // each of the other eight.
  int n = -1, f[17], r[17];
  if (!mtab::decode(rec.data(), static_cast<int>(rec.size()), n, f, r)) return {{-1, -1}};
  moves m;
  for (int i = 0; i < n; ++i) m.emplace_back(f[i], r[i]);
  return m;
}

std::vector<unsigned char> encoded(const moves& m, int rs) {
  std::vector<int> f, r;
  for (auto [a, b] : m) {
    f.push_back(a);
    r.push_back(b);
  }
  // Starts at zero rather than 0xff, so the end mark and padding that the tests compare must have
  // been written by encode.
  std::vector<unsigned char> rec(rs, 0);
  mtab::encode(static_cast<int>(m.size()), f.data(), r.data(), rs, rec.data());
  return rec;
}

struct record_case {
  const char* name;
  std::vector<unsigned char> bytes;
  moves m;
};

// The first byte is 3 * face + t, with t = 0, 1, 2 for turns 1, 2, -1. Later moves take half a
// byte each, low half first, and count faces without the previous one. In 07 8b, 7 is (2, 2); b =
// 11 gives 3 and t = 2, and 3 skips past face 2 to become (4, -1); 8 then gives (2, -1). Five
// faces by three turns use codes 0 to 14, which leaves 15 as the end mark.
const record_case record_cases[] = {
    {"stage 1, nine moves, no end mark",
     {0x0b, 0xc2, 0xe6, 0xe3, 0x55},
     {{3, -1}, {0, -1}, {5, 1}, {2, 1}, {5, -1}, {1, 1}, {5, -1}, {1, -1}, {2, -1}}},
    {"stage 0, five moves", {0x07, 0x8b, 0x55, 0xff, 0xff}, {{2, 2}, {4, -1}, {2, -1}, {1, -1}, {2, -1}}},
    {"stage 0, seven moves",
     {0x0f, 0x2b, 0xb9, 0x95, 0xff},
     {{5, 1}, {3, -1}, {0, -1}, {4, 1}, {3, -1}, {1, -1}, {4, 1}}},
    {"one move", {0x10, 0xff, 0xff, 0xff, 0xff}, {{5, 2}}},
    {"two moves, end mark in the high half", {0x00, 0xf0, 0xff, 0xff, 0xff}, {{0, 1}, {1, 1}}},
};

TEST(Mtab, DecodeAndEncodeWorkedRecords) {
  for (const record_case& t : record_cases) {
    EXPECT_EQ(decoded(t.bytes), t.m) << t.name;
    EXPECT_EQ(encoded(t.m, static_cast<int>(t.bytes.size())), t.bytes) << t.name;
  }
  // 0xff in the first byte marks an empty record, which decode refuses.
  EXPECT_EQ(decoded({0xff, 0xff, 0xff, 0xff, 0xff}), (moves{{-1, -1}}));
}

// Random sequences of every legal length for each record size: consecutive
// faces differ, turns 1, 2, -1. The full-length record has no end mark; any
// shorter one is padded with 15s.
TEST(Mtab, RoundTripEveryLength) {
  // The fixed seed makes a failing trial repeat on the next run.
  std::mt19937_64 rng(20251216);
  for (int rs : {5, 7, 9}) {
    for (int n = 1; n <= 2 * rs - 1; ++n) {
      for (int trial = 0; trial < 200; ++trial) {
        moves m;
        for (int k = 0; k < n; ++k) {
          int f;
          do f = static_cast<int>(rng() % 6);
          while (k > 0 && f == m.back().first);
          const int turns[3] = {1, 2, -1};
          m.emplace_back(f, turns[rng() % 3]);
        }
        std::vector<unsigned char> rec = encoded(m, rs);
        ASSERT_EQ(decoded(rec), m) << "rs " << rs << " n " << n;
        // Face 5 with turn -1 gives the largest first byte, 3 * 5 + 2 = 17.
        ASSERT_LE(rec[0], 17);
        // Move h sits in byte (h + 1) / 2, odd h in the low half: moves 1 and 2 share byte 1.
        for (int h = n; h < 2 * rs - 1; ++h) {
          int byte = rec[(h + 1) / 2];
          ASSERT_EQ((h & 1) ? (byte & 15) : (byte >> 4), 15) << "rs " << rs << " n " << n << " half " << h;
        }
        // A 15 inside a full record would end decoding early.
        if (n == 2 * rs - 1) {
          for (int h = 1; h < n; ++h) {
            int byte = rec[(h + 1) / 2];
            ASSERT_NE((h & 1) ? (byte & 15) : (byte >> 4), 15);
          }
        }
      }
    }
  }
}

// Index 0 has no record, so index i starts at rs * (i - 1) and a size of 4 goes with three
// records.
TEST(Mtab, MovesThroughBoundTable) {
  EXPECT_EQ(mtb[0], 5);
  EXPECT_EQ(mtb[1], 5);
  EXPECT_EQ(mtb[2], 7);
  EXPECT_EQ(mtb[3], 9);
  // Records for indices 1, 2, 3; index 2 is empty.
  const unsigned char table[] = {0x07, 0x8b, 0x55, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                 0x0f, 0x2b, 0xb9, 0x95, 0xff};
  mtab t;
  EXPECT_EQ(t.sn, -1);
  EXPECT_EQ(t.sz, 0);
  EXPECT_EQ(t.data, nullptr);
  t.bind(0, 4, 5, table);
  // 42 shows that a failed lookup leaves n alone.
  int n = 42, f[9] = {}, r[9] = {};
  EXPECT_FALSE(t.moves(0, n, f, r));
  EXPECT_FALSE(t.moves(2, n, f, r));
  EXPECT_EQ(n, 42);
  ASSERT_TRUE(t.moves(3, n, f, r));
  ASSERT_EQ(n, 7);
  EXPECT_EQ(f[0], 5);
  EXPECT_EQ(r[6], 1);
  EXPECT_EQ(f[6], 4);
  ASSERT_TRUE(t.moves(1, n, f, r));
  EXPECT_EQ(n, 5);
  EXPECT_EQ(f[4], 2);
  EXPECT_EQ(r[4], -1);
}

TEST(MtabDeathTest, AssertionTexts) {
  // Static, so the lambdas below can name it without a capture.
  static const unsigned char rec[5] = {0x07, 0x8b, 0x55, 0xff, 0xff};
  // The texts must match the asserted expressions after macro expansion, hence __null and the
  // extra parentheses around f[k].
  const death_case cases[] = {
      {"moves before binding", [] { int n, f[9], r[9]; mtab().moves(0, n, f, r); }, "0 <= i && i < sz"},
      {"moves at i = sz",
       [] {
         mtab t;
         t.bind(0, 2, 5, rec);
         int n, f[9], r[9];
         t.moves(2, n, f, r);
       },
       "0 <= i && i < sz"},
      {"moves at i = -1",
       [] {
         mtab t;
         t.bind(0, 2, 5, rec);
         int n, f[9], r[9];
         t.moves(-1, n, f, r);
       },
       "0 <= i && i < sz"},
      {"moves without data",
       [] {
         mtab t;
         t.bind(0, 2, 5, nullptr);
         int n, f[9], r[9];
         // Index 1 is in range, so the call gets as far as the data check.
         t.moves(1, n, f, r);
       },
       "data != __null"},
      {"encode no moves",
       [] {
         unsigned char out[5];
         int f[1] = {0}, r[1] = {1};
         mtab::encode(0, f, r, 5, out);
       },
       "1 <= n && n <= 2 * rs - 1"},
      {"encode ten moves in five bytes",
       [] {
         unsigned char out[5];
         // Neighbouring faces differ and turns are legal, so only the count, one above the limit
         // of 9, can fail.
         int f[10] = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1}, r[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
         mtab::encode(10, f, r, 5, out);
       },
       "1 <= n && n <= 2 * rs - 1"},
      {"encode the same face twice",
       [] {
         unsigned char out[5];
         int f[2] = {3, 3}, r[2] = {1, 2};
         mtab::encode(2, f, r, 5, out);
       },
       "f[k] != f[k - 1]"},
      {"encode turn 0",
       [] {
         unsigned char out[5];
         int f[2] = {3, 4}, r[2] = {1, 0};
         mtab::encode(2, f, r, 5, out);
       },
       "r[k] == 1 || r[k] == 2 || r[k] == -1"},
      {"encode face 6",
       [] {
         unsigned char out[5];
         int f[1] = {6}, r[1] = {1};
         mtab::encode(1, f, r, 5, out);
       },
       "(0 <= (f[k]) && (f[k]) < 6)"},
  };
  for (const death_case& c : cases) EXPECT_DEATH(c.call(), literal_regex(c.text)) << c.name;
}

}  // namespace
