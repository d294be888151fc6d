// The two validity checks over the cases that decide them: legal cubes, the
// unsolvable arrangements that still form a full set of pieces, and
// colourings that do not.
#include <gtest/gtest.h>

#include <random>
#include <utility>

#include "cube/cube.h"
#include "cube/cube_map.h"
#include "cube_testing.h"
#include "sim/random_cube.h"
#include "solver/mtab.h"

namespace {

// Runs valid_pieces and valid_positions over hand-made and random cubes. Each table row edits a
// fresh cube through make and states both verdicts, the second applying only where the first is 1.
// The random test then damages legal cubes by one twist or flip, and the last test asks for
// positions on a colouring whose pieces are already wrong.
struct validity_case {
  const char* name;
  void (*make)(cube&);
  int pieces;
  int positions;  // -1: not asked, the pieces are wrong
};

// With the pieces intact, a cube is solvable when corner twists add up to a multiple of three,
// flipped edges are even in number, and the corner and edge permutations have the same parity.
const validity_case cases[] = {
    {"solved", [](cube&) {}, 1, 1},
    {"scrambled", scramble, 1, 1},
    {"twisted corner", [](cube& c) { twist(c, 2, 1); }, 1, 0},
    {"twisted corner after scramble",
     [](cube& c) {
       scramble(c);
       twist(c, 0, 1);
     },
     1, 0},
    {"corner twisted back and forth", [](cube& c) {
       // One twist on one corner and two on another add up to three, so the total cancels although
       // both corners are wrong.
       twist(c, 0, 4);
       twist(c, 3, 4);
       twist(c, 3, 4);
     },
     1, 1},
    {"flipped edge", [](cube& c) { std::swap(est(c, 2, 1), est(c, 1, 2)); }, 1, 0},
    {"flipped edge after scramble",
     [](cube& c) {
       scramble(c);
       std::swap(est(c, 0, 5), est(c, 5, 0));
     },
     1, 0},
    {"two edges flipped", [](cube& c) {
       std::swap(est(c, 2, 1), est(c, 1, 2));
       std::swap(est(c, 0, 4), est(c, 4, 0));
     },
     1, 1},
    {"two edges exchanged",
     [](cube& c) {
       std::swap(est(c, 2, 1), est(c, 2, 4));
       std::swap(est(c, 1, 2), est(c, 4, 2));
     },
     1, 0},
    {"two last-layer edges exchanged",
     [](cube& c) {
       std::swap(est(c, 0, 1), est(c, 0, 3));
       std::swap(est(c, 1, 0), est(c, 3, 0));
     },
     1, 0},
    {"two corners exchanged",
     [](cube& c) {
       // A corner has three stickers, so exchanging two corners takes three swaps; fewer would mix
       // colours between pieces.
       std::swap(cst(c, 2, 1), cst(c, 2, 4));
       std::swap(cst(c, 1, 4), cst(c, 4, 3));
       std::swap(cst(c, 4, 2), cst(c, 3, 2));
     },
     1, 0},
    {"two corners and two edges exchanged",
     [](cube& c) {
       // The corner exchange and the edge exchange are each odd, so the parities match again and
       // the cube is solvable.
       std::swap(cst(c, 2, 1), cst(c, 2, 4));
       std::swap(cst(c, 1, 4), cst(c, 4, 3));
       std::swap(cst(c, 4, 2), cst(c, 3, 2));
       std::swap(est(c, 0, 1), est(c, 0, 3));
       std::swap(est(c, 1, 0), est(c, 3, 0));
     },
     1, 1},
    {"mirrored corner", [](cube& c) { std::swap(cst(c, 2, 1), cst(c, 1, 4)); }, 0, -1},
    {"edge and corner sticker of one face exchanged",
     [](cube& c) {
       scramble(c);
       for (int p = 0; p < 8; p += 2) {
         // Even p is a corner and p + 1 an edge. Swapping equal colours would change nothing, and
         // a solved face has only equal ones, hence the scramble first.
         if (c.sticker[3][p] != c.sticker[3][p + 1]) {
           std::swap(c.sticker[3][p], c.sticker[3][p + 1]);
           return;
         }
       }
     },
     0, -1},
    {"edge with opposite colours", [](cube& c) { std::swap(est(c, 1, 2), est(c, 0, 3)); }, 0, -1},
    {"nine stickers of face 0", [](cube& c) { c.sticker[1][0] = 0; }, 0, -1},
};

class Validity : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int s = 0; s < 4; ++s) mt[s].init(s);
  }
};

TEST_F(Validity, TableOfCases) {
  for (const validity_case& t : cases) {
    cube c;
    t.make(c);
    c.add_move(1, 2);  // the cube's own list takes no part and stays
    // Copied after the edits, so the final comparison shows only what the two checks themselves
    // changed.
    const cube before = c;
    EXPECT_EQ(c.valid_pieces(), t.pieces) << t.name;
    if (t.pieces) {
      EXPECT_EQ(c.valid_positions(), t.positions) << t.name;
    }
    EXPECT_TRUE(same_cube(c, before)) << t.name;
  }
}

TEST_F(Validity, RandomArrangements) {
  // Uniformly random legal cubes pass both; the same cubes with one corner
  // twisted or one edge flipped keep their pieces but cannot be solved.
  std::mt19937_64 rng(99);
  for (int i = 0; i < 200; ++i) {
    cube c = random_cube(rng);
    ASSERT_EQ(c.valid_pieces(), 1) << i;
    EXPECT_EQ(c.valid_positions(), 1) << i;
    cube t = c;
    // Odd i twists and even i flips: i = 7 twists at face 1 towards dir(1, 3), which is 5, and i =
    // 8 flips the edge between faces 2 and 1.
    if (i % 2)
      twist(t, i % 6, cm.dir(i % 6, i % 4));
    else
      std::swap(est(t, i % 6, cm.dir(i % 6, i % 4)), est(t, cm.dir(i % 6, i % 4), i % 6));
    ASSERT_EQ(t.valid_pieces(), 1) << i;
    EXPECT_EQ(t.valid_positions(), 0) << i;
  }
}

TEST_F(Validity, PositionsOfABadColouringIsZero) {
  cube c;
  c.sticker[1][0] = 0;
  // Called without valid_pieces first: bad pieces must give 0 here too.
  EXPECT_EQ(c.valid_positions(), 0);
}

}  // namespace
