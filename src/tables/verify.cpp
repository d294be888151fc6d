/*
 * Checks finished tables by decoding each record and playing it backwards on a solved cube, which
 * must then show the record's own index. Each stage is read record by record while its lengths are
 * tallied, and the tallies are compared with fixed counts at the end of the stage. A few known
 * scrambles are then compared byte for byte. All findings go into one shared report, whose error
 * list is capped.
 */
#include "tables/verify.h"

#include <cstdio>
#include <cstring>

#include "cube/cube.h"
#include "cube/cube_map.h"
#include "solver/cube_idx.h"
#include "solver/mtab.h"
#include "solver/solve_map.h"

namespace kq7t {

namespace {

// Records per length 1 to 16, stages 0 to 3: facts of the puzzle.
constexpr long long required[4][17] = {
    {0, 9, 90, 852, 7169, 44182, 131636, 68940, 561, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 6, 30, 158, 863, 4206, 16056, 36126, 25576, 1650, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 12, 20, 53, 392, 1437, 4045, 11100, 12699, 2621, 20, 0, 0, 0, 0},
    {0, 3, 0, 0, 0, 0, 16, 88, 200, 394, 1102, 3470, 9807, 20505, 20768, 5630, 224},
};

// Records with only one shortest sequence: reached from the solved cube by
// the scramble, they hold exactly these bytes.
struct fixed_record {
  int stage;
  int index;
  int n;
  // The scramble in the order it is applied; the record holds the moves that undo it. Face 2 by
  // -1, then face 1 by 1, is undone by face 1 by -1, then face 2 by 1.
  int f[3], r[3];
  // Only the first mtb[stage] bytes are compared; in the shorter rows the rest are zero.
  unsigned char bytes[9];
};
constexpr fixed_record fixed[] = {
    {0, 211256, 1, {4}, {1}, {0x0e, 0xff, 0xff, 0xff, 0xff}},
    {0, 64322, 1, {2}, {1}, {0x08, 0xff, 0xff, 0xff, 0xff}},
    {0, 133813, 1, {1}, {2}, {0x04, 0xff, 0xff, 0xff, 0xff}},
    {0, 151601, 2, {2, 1}, {-1, 1}, {0x05, 0xf3, 0xff, 0xff, 0xff}},
    {1, 17501, 1, {3}, {1}, {0x0b, 0xff, 0xff, 0xff, 0xff}},
    {1, 32354, 1, {5}, {-1}, {0x0f, 0xff, 0xff, 0xff, 0xff}},
    {2, 25642, 3, {3, 0, 3}, {1, 1, -1}, {0x09, 0x82, 0xff, 0xff, 0xff, 0xff, 0xff}},
    {3, 50192, 1, {0}, {1}, {0x02, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
    {3, 15864, 1, {0}, {2}, {0x01, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
};

// A format may use fewer than three numbers, as surplus arguments are ignored.
std::string fmt(const char* f, int a, int b = 0, int c = 0) {
  char buf[200];
  std::snprintf(buf, sizeof buf, f, a, b, c);
  return buf;
}

int opposite(int f) { return f == 0 ? 2 : f == 2 ? 0 : f == 1 ? 3 : f == 3 ? 1 : f == 4 ? 5 : 4; }

class checker {
 public:
  checker(verify_report& rep, size_t max_errors) : rep_(rep), max_(max_errors) {}

  // With max_ = 20 the 21st error adds the closing line instead; the list then has 21 entries and
  // later errors match neither branch.
  void error(const std::string& e) {
    if (rep_.errors.size() < max_) rep_.errors.push_back(e);
    else if (rep_.errors.size() == max_) rep_.errors.push_back("(further errors not listed)");
  }

  void stage(int s, const table_view& t) {
    int sz = sm.get_sz(s), rs = mtb[s];
    size_t want = static_cast<size_t>(rs) * (sz - 1);
    // A table of the wrong size is not read at all, since the record offsets below could run past
    // its end.
    if (t.size != want) {
      error(fmt("stage %d: %d bytes, not %d", s, static_cast<int>(t.size), static_cast<int>(want)));
      return;
    }
    int lower_first_long = 0;
    for (int i = 1; i < sz; ++i) record(s, i, t.data + static_cast<size_t>(rs) * (i - 1), lower_first_long);
    if (lower_first_long)
      rep_.notes.push_back(fmt("stage %d: %d records of 14 to 16 moves turn the lower face of an axis first", s,
                               lower_first_long));
    // The loop goes on to 17 moves, for which the required count is 0, so a record that long is
    // reported too.
    for (int n = 1; n < 18; ++n) {
      long long want_n = required_count(s, n);
      if (rep_.lengths[s][n] != want_n)
        error(fmt("stage %d: %d records of length %d", s, static_cast<int>(rep_.lengths[s][n]), n) +
              fmt(", not %d", static_cast<int>(want_n)));
    }
  }

  void fixed_records(const table_view (&t)[4]) {
    for (const fixed_record& x : fixed) {
      cube c;
      for (int k = 0; k < x.n; ++k) c.rot(x.f[k], x.r[k]);
      cube_idx ci(c, cm.get_remap(0, 1));
      int i = ci.index(x.stage);
      // A mismatch here concerns the numbering of positions, whatever the table holds.
      if (i != x.index) {
        error(fmt("stage %d: the position of index %d has index %d", x.stage, x.index, i));
        continue;
      }
      int rs = mtb[x.stage];
      size_t at = static_cast<size_t>(rs) * (i - 1);
      // The stage pass has already reported a wrong size, so this skips without a second error.
      if (t[x.stage].size != static_cast<size_t>(rs) * (sm.get_sz(x.stage) - 1)) continue;
      if (std::memcmp(t[x.stage].data + at, x.bytes, rs) != 0)
        error(fmt("stage %d, index %d: not the one shortest record", x.stage, i));
    }
  }

 private:
  void record(int s, int i, const unsigned char* rec, int& lower_first_long) {
    int rs = mtb[s];
    if (rec[0] == 255) {
      error(fmt("stage %d, index %d: empty record", s, i));
      return;
    }
    // Six faces with three turns each give the moves 0 to 17.
    if (rec[0] >= 18) {
      error(fmt("stage %d, index %d: first byte %d is no move", s, i, rec[0]));
      return;
    }
    int n = 0, f[17], r[17];
    mtab::decode(rec, rs, n, f, r);
    // The bytes after the end mark must be end marks too: encoding the
    // decoded moves gives the record back.
    unsigned char again[9];
    mtab::encode(n, f, r, rs, again);
    if (std::memcmp(again, rec, rs) != 0) {
      error(fmt("stage %d, index %d: bytes after the end mark", s, i));
      return;
    }
    // Counted before the checks below, so a well-formed record that solves the wrong index still
    // enters the tally, while an empty or malformed one is missing from it.
    ++rep_.lengths[s][n];
    // Apply the inverse to the solved cube: the earlier stages must stay
    // home and the stage must show index i, so the record solves every
    // position of that index.
    cube c;
    for (int k = n - 1; k >= 0; --k) c.rot(f[k], -r[k]);
    cube_idx ci(c, cm.get_remap(0, 1));
    for (int t = 0; t < s; ++t) {
      if (ci.index(t) != 0) {
        error(fmt("stage %d, index %d: moves stage %d away", s, i, t));
        return;
      }
    }
    int got = ci.index(s);
    if (got != i) {
      error(fmt("stage %d, index %d: solves index %d instead", s, i, got));
      return;
    }
    for (int k = 1; k < n; ++k) {
      // Turns of opposite faces commute, so such a pair could be written in two orders; the higher
      // face must come first. Face 2 then 0 passes, 0 then 2 is caught.
      if (opposite(f[k]) == f[k - 1] && f[k - 1] < f[k]) {
        // The contract lets stage 3 records of 14 to 16 moves turn the lower face first: a note, not an error.
        if (s == 3 && n >= 14) {
          ++lower_first_long;
          // Leaving the loop counts a record once however many such pairs it has, and still lets
          // the test of its first face run.
          break;
        }
        error(fmt("stage %d, index %d: lower face first at move %d", s, i, k));
        return;
      }
    }
    // A single turn of face 0 is allowed: it is what undoes the one-move stage 3 scrambles in the
    // fixed records.
    if (s == 3 && n > 1 && f[0] == 0) error(fmt("stage 3, index %d: starts with face 0", i));
  }

  verify_report& rep_;
  size_t max_;
};

}  // namespace

long long required_count(int stage, int length) {
  // Anything outside the table counts as 0 required records, which also keeps the look-up within
  // its bounds.
  if (stage < 0 || stage > 3 || length < 1 || length > 16) return 0;
  return required[stage][length];
}

verify_report verify_tables(const table_view (&t)[4], size_t max_errors) {
  verify_report rep;
  checker ch(rep, max_errors);
  for (int s = 0; s < 4; ++s) ch.stage(s, t[s]);
  ch.fixed_records(t);
  return rep;
}

}  // namespace kq7t
