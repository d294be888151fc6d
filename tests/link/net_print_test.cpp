// Nets for people: the layout the solver's log uses, letters taken from the
// centres a scan-error dump names.
#include "link/net_print.h"

#include <gtest/gtest.h>

#include <string>

#include "colour/colour_names.h"
#include "cube/cube.h"

namespace {

scan_dump solved_dump() {
  scan_dump d;
  for (int f = 0; f < 6; ++f) d.centre[f] = colour_letters[f];
  for (int i = 0; i < 48; ++i) d.sticker[i] = i / 8;
  return d;
}

TEST(NetPrintTest, SolvedCubeLayout) {
  EXPECT_EQ(net_text(dump_letters(solved_dump()), false),
            "      w w w\n"
            "      w w w\n"
            "      w w w\n"
            "r r r b b b o o o g g g\n"
            "r r r b b b o o o g g g\n"
            "r r r b b b o o o g g g\n"
            "      y y y\n"
            "      y y y\n"
            "      y y y\n");
}

// Each face is drawn with stickers 2 3 4 on top, 1 centre 5 in the middle
// and 0 7 6 at the bottom.
TEST(NetPrintTest, StickerPositionsWithinAFace) {
  scan_dump d = solved_dump();
  d.sticker[8 * 4 + 2] = 0;  // face 4, top left: red
  d.sticker[8 * 1 + 5] = 3;  // face 1, middle right: green
  d.sticker[8 * 5 + 6] = 2;  // face 5, bottom right: orange
  d.sticker[8 * 3 + 0] = 9;  // no face: unknown
  EXPECT_EQ(net_text(dump_letters(d), false),
            "      r w w\n"
            "      w w w\n"
            "      w w w\n"
            "r r r b b b o o o g g g\n"
            "r r r b b g o o o g g g\n"
            "r r r b b b o o o ? g g\n"
            "      y y y\n"
            "      y y y\n"
            "      y y o\n");
}

TEST(NetPrintTest, UnknownCentresShowAsQuestionMarksWithoutColour) {
  scan_dump d = solved_dump();
  d.centre[1] = 0;  // face 1's centre has no colour letter
  net_letters l = dump_letters(d);
  EXPECT_EQ(l[9 * 1 + 8], '?');
  EXPECT_EQ(l[9 * 1 + 3], '?');  // its stickers have no letter either
  EXPECT_EQ(l[9 * 0 + 3], 'r');
  const std::string coloured = net_text(l, true);
  EXPECT_NE(coloured.find("\x1b[97;41mr\x1b[0m"), std::string::npos);
  EXPECT_EQ(coloured.find("\x1b[0m?"), std::string::npos);
  EXPECT_NE(coloured.find(" ? ? ?"), std::string::npos);
}

TEST(NetPrintTest, AnswerTextFollowsTheResponse) {
  const std::vector<long long> moves{1, 4, -1, 0};
  EXPECT_EQ(answer_text(3, moves, false), "1 move: 4:-1\n");
  EXPECT_EQ(answer_text(7, moves, false), "data file (4 numbers): 1 4 -1 0\n");
}

// The stand-in draws the same net as the solver's own log for any cube.
TEST(NetPrintTest, SameNetAsTheSolverLog) {
  cube c;
  const int turns[][2] = {{4, 1}, {0, -1}, {1, 2}, {5, 1}, {2, 1}, {3, -1}, {4, 2}};
  for (auto [f, r] : turns) c.rot(f, r);
  const char letters[] = "gwbyro";
  scan_dump d;
  for (int f = 0; f < 6; ++f) {
    c.centre[f] = static_cast<unsigned char>(letters[f]);
    d.centre[f] = letters[f];
    for (int p = 0; p < 8; ++p) d.sticker[8 * f + p] = c.sticker[f][p];
  }
  testing::internal::CaptureStdout();
  c.display();
  EXPECT_EQ(net_text(dump_letters(d), false), testing::internal::GetCapturedStdout());
}

}  // namespace
