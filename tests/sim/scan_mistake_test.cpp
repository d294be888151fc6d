// Mistakes in the reading order: where each stored reading comes from, in
// the positions of docs/protocol.md, written out by hand; the option text.
#include "sim/scan_mistake.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/mistake_words.h"

namespace {

TEST(MistakeWords, PiecesAndWholeNumbers) {
  using words = std::vector<std::string_view>;
  EXPECT_EQ(split_words("swap:1:3", ':'), (words{"swap", "1", "3"}));
  EXPECT_EQ(split_words("rows", ':'), (words{"rows"}));
  // Empty words are kept: an empty text is one empty word, and a separator at the end adds one
  // more, so "a::b:" gives four words.
  EXPECT_EQ(split_words("", ':'), (words{""}));
  EXPECT_EQ(split_words("a::b:", ':'), (words{"a", "", "b", ""}));
  EXPECT_EQ(split_words("swap:1:3+rotate:1:1", '+'), (words{"swap:1:3", "rotate:1:1"}));
  struct row {
    const char* word;
    int lo, hi;
    std::optional<int> v;
  };
  // Both limits count as inside: 5 passes for 0..5 and 6 does not. Apart from one leading minus,
  // only digits are accepted. The last row does not fit an int, so even the full int range must
  // give no value rather than a wrapped one.
  const row rows[] = {{"0", 0, 5, 0},          {"5", 0, 5, 5},       {"6", 0, 5, std::nullopt},
                      {"-1", -1, 1, -1},       {"-1", 0, 5, std::nullopt}, {"", 0, 5, std::nullopt},
                      {"-", -9, 9, std::nullopt}, {"+1", 0, 5, std::nullopt}, {"3x", 0, 5, std::nullopt},
                      {" 3", 0, 5, std::nullopt}, {"99999999999", INT_MIN, INT_MAX, std::nullopt}};
  for (const row& r : rows) EXPECT_EQ(whole_number(r.word, r.lo, r.hi), r.v) << r.word << " " << r.lo << ".." << r.hi;
}

// The positions stored as positions 0..8 of one face.
std::vector<int> stored_positions(const reading_order& from, int face) {
  std::vector<int> v;
  // An entry is 9 * source face + position, so taking off 9 times the face leaves the position: 38
  // is face 4, position 2.
  for (int p = 0; p < 9; ++p) v.push_back(from[9 * face + p] - 9 * (from[9 * face + p] / 9));
  return v;
}

TEST(ScanMistake, WhereEachReadingComesFrom) {
  struct row {
    const char* text;
    int face;                // the stored face looked at
    int from_face;           // whose readings it holds
    std::vector<int> positions;
  };
  // Positions 0 to 7 run round the face and 8 is the centre. After rotate:f:n, stored position p
  // holds (p + 2n) % 8, and after mirror:f:s it holds (s - p) modulo 8; both leave the centre in
  // place. The row and column orders store the centre at position 4. In the combined row the
  // rotation acts on what the swap has put at face 1, so its first entry is 38.
  const row rows[] = {
      {"rotate:2:1", 2, 2, {2, 3, 4, 5, 6, 7, 0, 1, 8}},
      {"rotate:2:3", 2, 2, {6, 7, 0, 1, 2, 3, 4, 5, 8}},
      {"mirror:3:0", 3, 3, {0, 7, 6, 5, 4, 3, 2, 1, 8}},
      {"mirror:3:4", 3, 3, {4, 3, 2, 1, 0, 7, 6, 5, 8}},
      {"rows", 5, 5, {2, 3, 4, 1, 8, 5, 0, 7, 6}},
      {"columns", 0, 0, {2, 1, 0, 3, 8, 7, 4, 5, 6}},
      {"rows:lower", 1, 1, {0, 7, 6, 1, 8, 5, 2, 3, 4}},
      {"columns:lower", 4, 4, {0, 1, 2, 7, 8, 3, 6, 5, 4}},
      {"swap:1:4", 1, 4, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"swap:1:4", 4, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"swap:1:4+rotate:1:1", 1, 4, {2, 3, 4, 5, 6, 7, 0, 1, 8}},
      {"rotate:all:2", 5, 5, {4, 5, 6, 7, 0, 1, 2, 3, 8}},
      {"rotate:2:1", 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.text) + " face " + std::to_string(r.face));
    const scan_mistake m = parse_scan_mistake(r.text);
    // The text is compared with its own second round, not with r.text, so another spelling of the
    // same mistake would pass.
    EXPECT_EQ(scan_mistake_text(parse_scan_mistake(scan_mistake_text(m))), scan_mistake_text(m));
    const reading_order from = order_of(m);
    // stored_positions drops the source face, so it is checked here, on the face's first reading.
    EXPECT_EQ(from[9 * r.face] / 9, r.from_face);
    EXPECT_EQ(stored_positions(from, r.face), r.positions);
    // Undoing the order gives back the sensor's readings.
    int sensor[54], stored[54], back[54];
    // All 54 values differ, so a reading that is lost, repeated or put back in the wrong place
    // shows up in the comparison.
    for (int j = 0; j < 54; ++j) sensor[j] = 1000 + j;
    for (int j = 0; j < 54; ++j) stored[j] = sensor[from[j]];
    undo_order(from, stored, back);
    EXPECT_EQ(std::vector<int>(back, back + 54), std::vector<int>(sensor, sensor + 54));
  }
  for (const char* bad : {"", "rotate:2", "rotate:6:1", "rotate:2:4", "mirror:1:3", "swap:2:2", "rows:middle",
                          "turn:1:1", "rotate:2:1+", "rotate:x:1"})
    EXPECT_THROW(parse_scan_mistake(bad), std::runtime_error) << bad;
}

TEST(ScanMistake, WordsNameFacesAndPositions) {
  const mistake_words w = describe_mistake(parse_scan_mistake("rotate:2:1"));
  EXPECT_EQ(w.sentence,
            "face 2 was read a quarter turn late: its first reading is the corner with faces 1 and 4 (position 2); "
            "start its scan at the corner with faces 5 and 1 (position 0)");
  EXPECT_EQ(w.faces, std::vector<int>{2});
  // Both parts name face 1, yet it is expected once in the list of faces.
  const mistake_words s = describe_mistake(parse_scan_mistake("swap:1:4+rotate:1:1"));
  EXPECT_EQ(s.faces, (std::vector<int>{1, 4}));
  // The face rotated is the one whose readings were stored as face 1.
  EXPECT_NE(s.sentence.find("; and face 4 was read a quarter turn late"), std::string::npos) << s.sentence;
}

}  // namespace
