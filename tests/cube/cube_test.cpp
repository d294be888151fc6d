// Cube state: face turns, the move list, copies, the piece check, the net.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "colour/colour_names.h"
#include "cube_testing.h"
#include "cube/cube.h"
#include "cube/cube_map.h"
#include "death_case.h"

namespace {

// A cube whose stickers are all different: 8f + p.
cube labelled() {
  // The labels run from 0 to 47, so a label v names its own origin, face v / 8 and place v % 8: 42
  // started on face 5 at place 2.
  cube c;
  for (int f = 0; f < 6; ++f)
    for (int p = 0; p < 8; ++p) c.sticker[f][p] = static_cast<unsigned char>(8 * f + p);
  return c;
}

TEST(Cube, DefaultIsSolvedWithEmptyList) {
  cube c;
  EXPECT_TRUE(c.is_solved());
  EXPECT_EQ(c.mv_n, 0);
  for (int f0 = 0; f0 < 6; ++f0) {
    // Only the four ring neighbours of f0 are asked for. Its opposite face, or f0 itself, would
    // trip the p >= 0 assertion instead of returning a sticker.
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(c.edge(f0, cm.dir(f0, k)), f0);
      EXPECT_EQ(c.corner(f0, cm.dir(f0, k)), f0);
    }
  }
}

TEST(Cube, LabelledTurnOfFace1) {
  cube c = labelled();
  c.rot(1, 1);
  // Read by origin, row 0 holds 42, 43, 44 at places 4 to 6, which came from face 5, places 2 to
  // 4. Row 1 starts with 14, 15, its own stickers from places 6 and 7, moved two places on. Row 3,
  // the opposite face, keeps 24 to 31.
  const int want[6][8] = {
      {0, 1, 2, 3, 42, 43, 44, 7},       {14, 15, 8, 9, 10, 11, 12, 13},
      {38, 39, 32, 19, 20, 21, 22, 23},  {24, 25, 26, 27, 28, 29, 30, 31},
      {6, 33, 34, 35, 36, 37, 4, 5},     {40, 41, 16, 17, 18, 45, 46, 47},
  };
  for (int f = 0; f < 6; ++f)
    for (int p = 0; p < 8; ++p) EXPECT_EQ(c.sticker[f][p], want[f][p]) << f << " " << p;
}

// Every turn on the labelled cube, against the strip table: turn 1 carries the
// strip of ring neighbour k to ring neighbour k+1 and the face's own stickers
// two places on.
TEST(Cube, EveryTurnMovesTheStripsOfTheTable) {
  // Row f lists the four neighbours in ring order, each as a face followed by three places. The
  // order of the places matters: {4, 6, 7, 0} runs past the end of the ring of eight, and place 6
  // of one strip lands on the first place of the next. The face missing from a row is f's
  // opposite, which the turn does not touch.
  const int strips[6][4][4] = {
      {{3, 4, 5, 6}, {4, 0, 1, 2}, {1, 0, 1, 2}, {5, 0, 1, 2}},
      {{0, 4, 5, 6}, {4, 6, 7, 0}, {2, 0, 1, 2}, {5, 2, 3, 4}},
      {{1, 4, 5, 6}, {4, 4, 5, 6}, {3, 0, 1, 2}, {5, 4, 5, 6}},
      {{2, 4, 5, 6}, {4, 2, 3, 4}, {0, 0, 1, 2}, {5, 6, 7, 0}},
      {{0, 2, 3, 4}, {3, 2, 3, 4}, {2, 2, 3, 4}, {1, 2, 3, 4}},
      {{0, 6, 7, 0}, {1, 6, 7, 0}, {2, 6, 7, 0}, {3, 6, 7, 0}},
  };
  for (int f = 0; f < 6; ++f) {
    const int turns[3] = {1, 2, -1};
    for (int q : turns) {
      // An inverse turn becomes three forward steps: (-1 + 4) % 4 = 3. Ring strip 0 then lands on
      // strip 3, and the face's own sticker 0 lands on place 6.
      const int steps = (q + 4) % 4;
      cube before = labelled();
      cube c = before;
      c.rot(f, q);
      for (int p = 0; p < 8; ++p) {
        EXPECT_EQ(c.sticker[f][(p + 2 * steps) % 8], before.sticker[f][p]);
      }
      for (int k = 0; k < 4; ++k) {
        const int* from = strips[f][k];
        const int* to = strips[f][(k + steps) % 4];
        for (int i = 0; i < 3; ++i) {
          EXPECT_EQ(c.sticker[to[0]][to[1 + i]], before.sticker[from[0]][from[1 + i]])
              << "face " << f << " turn " << q << " ring " << k;
        }
      }
      // The 8 own stickers and 12 strip stickers all move; nothing else does.
      int changed = 0;
      for (int g = 0; g < 6; ++g)
        for (int p = 0; p < 8; ++p) changed += c.sticker[g][p] != before.sticker[g][p];
      // The count is exact only because no two labels are equal. On a solved cube the face's own
      // eight stickers would move without any visible change.
      EXPECT_EQ(changed, 20) << "face " << f << " turn " << q;
    }
  }
}

TEST(Cube, TurnIdentities) {
  for (int f = 0; f < 6; ++f) {
    const cube start = labelled();
    // One cube goes through all four checks. Each sequence must bring it back to start, since the
    // next one begins from where the last one ended.
    cube c = start;
    for (int i = 0; i < 4; ++i) c.rot(f, 1);
    EXPECT_TRUE(same_stickers(c, start)) << "four quarter turns of " << f;
    c.rot(f, 1);
    c.rot(f, -1);
    EXPECT_TRUE(same_stickers(c, start)) << "turn and inverse of " << f;
    c.rot(f, 2);
    c.rot(f, 2);
    EXPECT_TRUE(same_stickers(c, start)) << "two half turns of " << f;
    c.rot(f, -1);
    c.rot(f, 1);
    EXPECT_TRUE(same_stickers(c, start)) << "inverse and turn of " << f;

    // Turn counts matter only modulo 4, so 5 acts as 1 and -2 as 2. Multiples of 4 are not turns
    // at all and are rejected by the r != 0 assertion.
    cube a = start, b = start;
    a.rot(f, 5);
    b.rot(f, 1);
    EXPECT_TRUE(same_stickers(a, b)) << "(f, 5) is (f, 1)";
    a = start;
    b = start;
    a.rot(f, -2);
    b.rot(f, 2);
    EXPECT_TRUE(same_stickers(a, b)) << "(f, -2) is (f, 2)";
    a = start;
    b = start;
    a.rot(f, 2);
    b.rot(f, 1);
    b.rot(f, 1);
    EXPECT_TRUE(same_stickers(a, b)) << "half turn is two quarter turns";
  }
}

// Stickers and move list are separate state: rot turns stickers without recording a move, and
// add_move records a move without turning stickers. A caller that wants both in step has to call
// both.
TEST(Cube, TurnLeavesCentresAndListAlone) {
  cube c;
  for (int f = 0; f < 6; ++f) c.centre[f] = static_cast<unsigned char>(colour_letters[f]);
  c.add_move(3, 1);
  c.rot(0, 1);
  c.rot(4, 2);
  // The length is given because the six centre bytes written above have no terminator.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.centre), 6), "rbogwy");
  EXPECT_EQ(list_of(c), (move_list{{3, 1}}));
}

struct append_case {
  const char* name;
  move_list start;
  std::pair<int, int> move;
  move_list want;
};

// The cases pin down one rule. The append looks back past entries on the opposite face, since
// those turns commute with the new one. If it meets the same face, the two turns are added modulo
// 4 (3 is written as -1), and a sum of 0 deletes the entry and closes the gap. An adjacent face or
// the start of the list ends the walk, and the move goes at the end.
TEST(Cube, AddMoveMergesAndCancels) {
  const append_case cases[] = {
      {"append to empty", {}, {0, 1}, {{0, 1}}},
      {"opposite face appends", {{0, 1}}, {2, 1}, {{0, 1}, {2, 1}}},
      {"merge across opposite face", {{0, 1}, {2, 1}}, {0, 1}, {{0, 2}, {2, 1}}},
      {"cancel across opposite face", {{0, 2}, {2, 1}}, {0, 2}, {{2, 1}}},
      {"cancel last", {{2, 1}}, {2, -1}, {}},
      {"adjacent face blocks merging", {{0, 1}, {4, 1}}, {0, -1}, {{0, 1}, {4, 1}, {0, -1}}},
      {"delete first keeps rest", {{1, 1}, {3, 2}}, {1, -1}, {{3, 2}}},
      {"delete middle keeps order", {{4, 1}, {1, 2}, {3, 1}}, {1, 2}, {{4, 1}, {3, 1}}},
      {"1 + 1 = 2", {{5, 1}}, {5, 1}, {{5, 2}}},
      {"2 + 1 = -1", {{5, 2}}, {5, 1}, {{5, -1}}},
      {"-1 + -1 = 2", {{5, -1}}, {5, -1}, {{5, 2}}},
      {"2 + 2 cancels", {{1, 2}, {5, 2}}, {5, 2}, {{1, 2}}},
      {"1 + -1 cancels", {{5, 1}}, {5, -1}, {}},
      {"appended turn normalised", {}, {3, 3}, {{3, -1}}},
      {"appended 5 is 1", {{0, 1}}, {4, 5}, {{0, 1}, {4, 1}}},
      {"walk passes entry 0", {{2, 1}, {0, 1}}, {5, 2}, {{2, 1}, {0, 1}, {5, 2}}},
      {"walk reaches start", {{0, 1}, {2, -1}}, {2, 1}, {{0, 1}}},
      {"merge two back", {{3, 1}, {1, 1}}, {3, 1}, {{3, 2}, {1, 1}}},
      {"adjacent ends walk", {{3, 1}, {4, 1}, {1, 1}}, {3, 1}, {{3, 1}, {4, 1}, {1, 1}, {3, 1}}},
  };
  for (const append_case& t : cases) {
    cube c;
    // The start list is written straight into the arrays, so it stands exactly as given and does
    // not pass through the merging under test.
    for (auto [f, r] : t.start) {
      c.mv_f[c.mv_n] = f;
      c.mv_r[c.mv_n] = r;
      ++c.mv_n;
    }
    cube before = c;
    c.add_move(t.move.first, t.move.second);
    EXPECT_EQ(list_of(c), t.want) << t.name;
    EXPECT_TRUE(same_stickers(c, before)) << t.name;
  }
}

TEST(Cube, FourQuarterAppendsRestoreTheList) {
  for (int f = 0; f < 6; ++f) {
    cube c;
    // For f = 0 and 1 this entry is on the opposite face (2 and 3); for the other faces it is on
    // an adjacent one (2 gives 4, 5 gives 1).
    c.add_move((f + 2) % 6, 2);  // opposite or adjacent face, never f
    const move_list start = list_of(c);
    const int turns[3] = {1, 2, -1};
    for (int i = 0; i < 3; ++i) {
      c.add_move(f, 1);
      // The second and third quarter turns merge into the entry the first one made, so the list
      // stays one longer than start while r goes 1, 2, -1.
      ASSERT_EQ(c.mv_n, static_cast<int>(start.size()) + 1);
      EXPECT_EQ(c.mv_r[c.mv_n - 1], turns[i]);
    }
    // -1 + 1 is 0, so the entry disappears and is not kept as a turn of 0.
    c.add_move(f, 1);
    EXPECT_EQ(list_of(c), start);
  }
}

// Replaying the merged list gives the same stickers as replaying every move
// that was appended.
TEST(Cube, MergedListReplaysToSameStickers) {
  // The merging leaves only two of these 14 moves. The turns of 4, 5, 1 and 3 all cancel, face 0
  // adds up to 1 + 1 + 1 = -1 and face 2 to 2 + 1 = -1, so the list ends as (0, -1), (2, -1).
  const std::pair<int, int> seq[] = {{0, 1}, {2, 2}, {0, 1}, {2, 1}, {4, -1}, {5, 1}, {4, 1},
                                     {5, -1}, {1, 2}, {3, 1}, {1, 2}, {3, 2}, {3, 1}, {0, 1}};
  cube direct, listed;
  for (auto [f, r] : seq) {
    direct.rot(f, r);
    listed.add_move(f, r);
  }
  cube replay;
  for (int i = 0; i < listed.mv_n; ++i) {
    EXPECT_NE(listed.mv_r[i], 0);
    replay.rot(listed.mv_f[i], listed.mv_r[i]);
  }
  EXPECT_TRUE(same_stickers(direct, replay));
  EXPECT_LT(listed.mv_n, 14);
}

TEST(Cube, Copies) {
  cube src = labelled();
  for (int f = 0; f < 6; ++f) src.centre[f] = 'x';
  src.deadline = 77;
  src.add_move(1, 1);
  src.add_move(4, 2);

  cube dst;
  // The target's centres, deadline and list all differ from the source's, so a copy that took more
  // than the stickers would show.
  for (int f = 0; f < 6; ++f) dst.centre[f] = 'y';
  dst.deadline = 5;
  dst.add_move(0, -1);
  dst.take_stickers(src);
  EXPECT_TRUE(same_stickers(dst, src));
  EXPECT_EQ(dst.centre[0], 'y');
  EXPECT_EQ(dst.deadline, 5u);
  EXPECT_EQ(list_of(dst), (move_list{{0, -1}}));

  cube lst;
  lst.copy_moves(src);
  EXPECT_EQ(list_of(lst), (move_list{{1, 1}, {4, 2}}));
  // The source holds the 48 labels, so a solved cube here proves that copy_moves brought no
  // stickers along.
  EXPECT_TRUE(lst.is_solved());
}

std::string net_of(cube& c) {
  std::ostringstream out;
  // display writes to std::cout, so its buffer is swapped for the duration of the call. It has to
  // be put back before returning, or std::cout would keep pointing at the buffer of a stream that
  // no longer exists.
  std::streambuf* old = std::cout.rdbuf(out.rdbuf());
  c.display();
  std::cout.rdbuf(old);
  return out.str();
}

TEST(Cube, Net) {
  cube c;
  for (int f = 0; f < 6; ++f) c.centre[f] = static_cast<unsigned char>(colour_letters[f]);
  // Face 4 is drawn on top, faces 0 to 3 side by side in the band and face 5 below. Each sticker
  // prints the centre letter of the face it names.
  const std::string top = "      w w w\n      w w w\n      w w w\n";
  const std::string band = "r r r b b b o o o g g g\n";
  const std::string bottom = "      y y y\n      y y y\n      y y y\n";
  EXPECT_EQ(net_of(c), top + band + band + band + bottom);
  c.rot(4, 1);
  // The turn carries the top strips round the band from 1 to 0, 2 to 1, 3 to 2 and 0 to 3, so the
  // first band row starts with b. Face 4's own stickers are all w and look unchanged.
  EXPECT_EQ(net_of(c), top + "b b b o o o g g g r r r\n" + band + band + bottom);
}

TEST(Cube, DisplayLineRowsAndOutOfRange) {
  cube c = labelled();
  // Centres as letters; stickers name faces 0..5, so label them by position.
  for (int f = 0; f < 6; ++f)
    for (int p = 0; p < 8; ++p) c.sticker[f][p] = static_cast<unsigned char>(p % 6);
  const char letters[] = "ABCDEF";
  for (int f = 0; f < 6; ++f) c.centre[f] = static_cast<unsigned char>(letters[f]);
  std::ostringstream out;
  std::streambuf* old = std::cout.rdbuf(out.rdbuf());
  c.display_line(3, 0);
  c.display_line(3, 1);
  c.display_line(3, 2);
  // A row outside 0 to 2 prints nothing, so the expected text ends with row 2. The middle D of row
  // 1 is face 3's own centre letter.
  c.display_line(3, 3);
  c.display_line(3, -1);
  std::cout.rdbuf(old);
  // Row 0: stickers 2 3 4; row 1: 1, centre, 5; row 2: 0 7 6 (7 % 6 = 1).
  EXPECT_EQ(out.str(), "C D E" "B D F" "A B A");
}

// Piece check over the cases that need no solver.
struct pieces_case {
  const char* name;
  void (*make)(cube&);
  int want;
};

// The check asks whether the stickers form real pieces, not whether face turns can reach the cube.
// Twists, flips and exchanges therefore give 1, while a colour set or colour order that no piece
// has gives 0.
const pieces_case pieces_cases[] = {
    {"solved", [](cube&) {}, 1},
    {"scrambled", scramble, 1},
    {"twisted corner",  // corner 2, 1, 4 turned in place
     [](cube& c) {
       // The three stickers move round in a cycle. Faces 2, 1, 4 then show 4, 2, 1, which is the
       // same cyclic order as 2, 1, 4 and so still the same corner piece.
       unsigned char a = cst(c, 2, 1), b = cst(c, 1, 4), d = cst(c, 4, 2);
       cst(c, 2, 1) = d;
       cst(c, 1, 4) = a;
       cst(c, 4, 2) = b;
     },
     1},
    {"flipped edge", [](cube& c) { std::swap(est(c, 2, 1), est(c, 1, 2)); }, 1},
    {"two edges exchanged",
     [](cube& c) {
       std::swap(est(c, 2, 1), est(c, 2, 4));
       std::swap(est(c, 1, 2), est(c, 4, 2));
     },
     1},
    {"two corners exchanged",  // corners 2, 1, 4 and 2, 4, 3, colour order kept
     [](cube& c) {
       // Stickers are paired by their position in the cyclic order of each corner. Any pairing
       // that broke this order would put mirrored corners in both slots.
       std::swap(cst(c, 2, 1), cst(c, 2, 4));
       std::swap(cst(c, 1, 4), cst(c, 4, 3));
       std::swap(cst(c, 4, 2), cst(c, 3, 2));
     },
     1},
    {"twisted corner after scramble",
     [](cube& c) {
       scramble(c);
       unsigned char a = cst(c, 0, 1), b = cst(c, 1, 5), d = cst(c, 5, 0);
       cst(c, 0, 1) = d;
       cst(c, 1, 5) = a;
       cst(c, 5, 0) = b;
     },
     1},
    {"mirrored corner", [](cube& c) { std::swap(cst(c, 2, 1), cst(c, 1, 4)); }, 0},
    {"mirrored corner after scramble",
     [](cube& c) {
       scramble(c);
       // Exchanging two of a corner's three stickers reverses its cyclic order, and no turn of the
       // corner in place can produce that.
       std::swap(cst(c, 0, 4), cst(c, 4, 1));
     },
     0},
    {"edge and corner sticker of one face exchanged",
     [](cube& c) {
       scramble(c);
       for (int p = 0; p < 8; p += 2) {
         // Even places are corners and odd ones edges. Exchanging two equal stickers would leave a
         // valid cube, so the first differing pair is used. Each colour still appears as often as
         // before, so counting colours would not notice the change.
         if (c.sticker[3][p] != c.sticker[3][p + 1]) {
           std::swap(c.sticker[3][p], c.sticker[3][p + 1]);
           return;
         }
       }
     },
     0},
    {"edges with opposite colours", [](cube& c) { std::swap(est(c, 1, 2), est(c, 0, 3)); }, 0},
    {"nine stickers of face 0", [](cube& c) { c.sticker[1][0] = 0; }, 0},
};

TEST(Cube, ValidPieces) {
  for (const pieces_case& t : pieces_cases) {
    cube c;
    t.make(c);
    const cube before = c;
    EXPECT_EQ(c.valid_pieces(), t.want) << t.name;
    EXPECT_TRUE(same_stickers(c, before)) << t.name;
  }
  cube c;
  scramble(c);
  // Confirms that scramble really leaves the solved state, so the scrambled cases above do not
  // just repeat the solved one.
  EXPECT_FALSE(c.is_solved());
}

TEST(CubeDeathTest, AssertionTexts) {
  const death_case cases[] = {
      {"turn of face 6", [] { cube().rot(6, 1); }, "(0 <= (f) && (f) < 6)"},
      {"turn of face -1", [] { cube().rot(-1, 1); }, "(0 <= (f) && (f) < 6)"},
      {"turn r = 0", [] { cube().rot(0, 0); }, "r != 0"},
      {"turn r = 4", [] { cube().rot(0, 4); }, "r != 0"},
      {"turn r = -4", [] { cube().rot(2, -4); }, "r != 0"},
      {"edge of face 6", [] { cube().edge(6, 0); }, "(0 <= (f0) && (f0) < 6)"},
      {"edge next to face 6", [] { cube().edge(0, 6); }, "(0 <= (f) && (f) < 6)"},
      {"corner of face 6", [] { cube().corner(6, 0); }, "(0 <= (f0) && (f0) < 6)"},
      {"corner next to face 6", [] { cube().corner(0, 6); }, "(0 <= (f) && (f) < 6)"},
      {"edge with a non-neighbour", [] { cube().edge(0, 2); }, "p >= 0"},
      {"corner with itself", [] { cube().corner(1, 1); }, "p >= 0"},
      {"append face 6", [] { cube c; c.add_move(0, 1); c.add_move(6, 1); }, "(0 <= (f0) && (f0) < 6)"},
      {"append after face 7",
       [] {
         cube c;
         // The bad face is written directly into the list, because add_move would stop at the
         // check of its own argument f0. The expected text names f1, the face of the entry already
         // listed.
         c.mv_f[0] = 7;
         c.mv_r[0] = 1;
         c.mv_n = 1;
         c.add_move(0, 1);
       },
       "(0 <= (f1) && (f1) < 6)"},
      {"append to a full list",
       [] {
         cube c;
         // Faces 0 and 4 are adjacent, so nothing merges and the 100 moves fill 100 entries. The
         // last one is on face 4, also adjacent to face 1, so the next move needs a new entry.
         for (int i = 0; i < 100; ++i) c.add_move(i % 2 == 0 ? 0 : 4, 1);
         c.add_move(1, 1);
       },
       "n < max_moves"},
      {"copy of a list with no solution",
       [] {
         cube best, c;
         // A length this large marks a list without a solution. copy_moves has to refuse it before
         // using it as a count of entries.
         best.mv_n = 2147483647;
         c.copy_moves(best);
       },
       "0 <= o.mv_n && o.mv_n <= max_moves"},
  };
  // The texts contain parentheses, which a regular expression would read as groups, so they go
  // through literal_regex first.
  for (const death_case& c : cases) EXPECT_DEATH(c.call(), literal_regex(c.text)) << c.name;
}

}  // namespace
