// The table verifier accepts the built tables and rejects each kind of
// fault in a copy of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solver/mtab.h"
#include "solver/solve_map.h"
#include "tables/verify.h"

namespace {

// A writable copy of the four built tables.
struct table_copy {
  std::vector<unsigned char> bytes[4];
  kq7t::table_view view[4];

  table_copy() {
    for (int s = 0; s < 4; ++s) {
      size_t n = static_cast<size_t>(mtb[s]) * (sm.get_sz(s) - 1);
      bytes[s].assign(mtd[s], mtd[s] + n);
    }
  }
  unsigned char* rec(int s, int i) { return &bytes[s][static_cast<size_t>(mtb[s]) * (i - 1)]; }
  int decode(int s, int i, int* f, int* r) {
    int n = 0;
    mtab::decode(rec(s, i), mtb[s], n, f, r);
    return n;
  }
  void encode(int s, int i, int n, const int* f, const int* r) { mtab::encode(n, f, r, mtb[s], rec(s, i)); }
  kq7t::verify_report verify() {
    for (int s = 0; s < 4; ++s) view[s] = {bytes[s].data(), bytes[s].size()};
    return kq7t::verify_tables(view);
  }
};

bool mentions(const kq7t::verify_report& rep, const std::string& text) {
  for (const std::string& e : rep.errors)
    if (e.find(text) != std::string::npos) return true;
  return false;
}

std::string all_errors(const kq7t::verify_report& rep) {
  std::string s;
  for (const std::string& e : rep.errors) s += e + "\n";
  return s;
}

constexpr int opposite[6] = {2, 3, 0, 1, 5, 4};

// Finds a record of the stage whose moves k-1 and k turn opposite faces.
bool find_axis_pair(table_copy& t, int s, int& index, int& k) {
  int f[17], r[17];
  for (int i = 1; i < sm.get_sz(s); ++i) {
    int n = t.decode(s, i, f, r);
    for (int j = 1; j < n; ++j)
      if (opposite[f[j - 1]] == f[j]) {
        index = i;
        k = j;
        return true;
      }
  }
  return false;
}

TEST(VerifyTables, BuiltTablesMeetTheContract) {
  table_copy t;
  kq7t::verify_report rep = t.verify();
  EXPECT_TRUE(rep.ok()) << all_errors(rep);
  for (int s = 0; s < 4; ++s)
    for (int n = 1; n < 18; ++n) EXPECT_EQ(rep.lengths[s][n], kq7t::required_count(s, n)) << s << " " << n;
}

TEST(VerifyTables, RejectsARecordOfAnotherIndex) {
  table_copy t;
  // Records 1 and 2 of stage 1 exchanged: each solves the other's position.
  for (int k = 0; k < mtb[1]; ++k) std::swap(t.rec(1, 1)[k], t.rec(1, 2)[k]);
  kq7t::verify_report rep = t.verify();
  EXPECT_TRUE(mentions(rep, "stage 1, index 1: solves index 2")) << all_errors(rep);
}

TEST(VerifyTables, RejectsAWrongFileSize) {
  table_copy t;
  t.bytes[2].pop_back();
  kq7t::verify_report rep = t.verify();
  EXPECT_TRUE(mentions(rep, "stage 2: 226792 bytes, not 226793")) << all_errors(rep);
}

TEST(VerifyTables, RejectsAnEmptyRecord) {
  table_copy t;
  for (int k = 0; k < mtb[3]; ++k) t.rec(3, 77)[k] = 255;
  kq7t::verify_report rep = t.verify();
  EXPECT_TRUE(mentions(rep, "stage 3, index 77: empty record")) << all_errors(rep);
}

TEST(VerifyTables, RejectsALongerRecord) {
  table_copy t;
  // After (4, 1) the record (4, -1) is the only shortest one; (0, 1), (4, -1)
  // also brings stage 0 home, since face 0 leaves its block alone.
  int f[2] = {0, 4}, r[2] = {1, -1};
  t.encode(0, 211256, 2, f, r);
  kq7t::verify_report rep = t.verify();
  EXPECT_TRUE(mentions(rep, "stage 0: 8 records of length 1, not 9")) << all_errors(rep);
  EXPECT_TRUE(mentions(rep, "stage 0, index 211256: not the one shortest record")) << all_errors(rep);
}

TEST(VerifyTables, RejectsTheLowerFaceFirst) {
  for (int s = 0; s < 3; ++s) {
    table_copy t;
    int i = 0, k = 0;
    ASSERT_TRUE(find_axis_pair(t, s, i, k)) << s;
    int f[17], r[17];
    int n = t.decode(s, i, f, r);
    // The two turns commute, so the record still works and stays shortest.
    std::swap(f[k - 1], f[k]);
    std::swap(r[k - 1], r[k]);
    t.encode(s, i, n, f, r);
    kq7t::verify_report rep = t.verify();
    std::string want = "stage " + std::to_string(s) + ", index " + std::to_string(i) + ": lower face first";
    EXPECT_TRUE(mentions(rep, want)) << all_errors(rep);
    EXPECT_EQ(rep.errors.size(), 1u) << all_errors(rep);
  }
}

TEST(VerifyTables, RejectsAStage3RecordThatStartsWithFace0) {
  table_copy t;
  // A long record that starts with face 2 and then face 0: turning face 0
  // first gives an equally short record that works, allowed in its axis
  // order (14 moves or more) but not in its first move.
  int f[17], r[17];
  int found = 0;
  for (int i = 1; i < sm.get_sz(3) && !found; ++i) {
    int n = t.decode(3, i, f, r);
    if (n >= 14 && f[0] == 2 && f[1] == 0) {
      std::swap(f[0], f[1]);
      std::swap(r[0], r[1]);
      t.encode(3, i, n, f, r);
      found = i;
    }
  }
  ASSERT_NE(found, 0);
  kq7t::verify_report rep = t.verify();
  EXPECT_TRUE(mentions(rep, "stage 3, index " + std::to_string(found) + ": starts with face 0")) << all_errors(rep);
  EXPECT_EQ(rep.errors.size(), 1u) << all_errors(rep);
}

}  // namespace
