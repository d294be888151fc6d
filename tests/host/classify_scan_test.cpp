// The classification attempts of a solve request: which attempt is taken,
// the fallback to the last legal set of pieces, and what the log shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "cube_testing.h"
#include "colour/colour_classify.h"
#include "colour/scan_data.h"
#include "cube/cube.h"
#include "host/classify_scan.h"
#include "solver/mtab.h"
#include "sim/random_cube.h"
#include "sim/sensor_model.h"

namespace {

struct run {
  classify_outcome o;
  std::vector<std::string> lines;  // reading lines shortened to "Face: f"
};

int channel_max(const int* v) {
  int m = 1;
  for (int i = 0; i < n_facelets; ++i) m = std::max(m, v[i]);
  return m;
}

run classify(cube& c) {
  testing::internal::CaptureStdout();
  run out;
  out.o = classify_scan(c, channel_max(r), channel_max(g), channel_max(b));
  const std::string log = testing::internal::GetCapturedStdout();
  std::size_t pos = 0;
  while (pos < log.size()) {
    const std::size_t nl = log.find('\n', pos);
    std::string line = log.substr(pos, nl - pos);
    if (line.rfind("Face: ", 0) == 0) line = line.substr(0, 7);
    out.lines.push_back(line);
    pos = nl == std::string::npos ? log.size() : nl + 1;
  }
  return out;
}

const std::vector<std::string> block = {"Face: 0", "Face: 1", "Face: 2", "Face: 3", "Face: 4", "Face: 5"};

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

class ClassifyScan : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (int s = 0; s < 4; ++s) mt[s].init(s);  // the arrangement check reads the tables
  }
};

TEST_F(ClassifyScan, CleanScanIsAcceptedByAttemptZero) {
  std::mt19937_64 gen(5);
  for (int k = 0; k < 20; ++k) {
    const cube want = random_cube(gen);
    load_scan(scan_cube(want, sensor_model{}));
    cube c;
    const run res = classify(c);
    EXPECT_TRUE(res.o.accepted);
    EXPECT_TRUE(res.o.pieces_legal);
    EXPECT_EQ(res.o.attempt, 0);
    EXPECT_EQ(res.lines, concat({block, {"Valid: 0"}}));
    EXPECT_TRUE(same_stickers(c, want));
  }
}

TEST_F(ClassifyScan, RedOrangeTakenByRatioAtAttemptThree) {
  // A solved cube whose red centre has a larger hue than the orange centre
  // but the larger red/blue ratio; the red stickers are clearly red. Hue
  // order (0), red/green (1) and blue/green (2) call the orange centre red,
  // which mirrors every corner; red/blue (3) gets it right.
  sensor_model m;
  m.palette.colour[0] = {220, 60, 20};
  m.centre_offset = {0, 0, 0};
  load_scan(scan_cube(cube(), m));
  r[8] = 240, g[8] = 140, b[8] = 20;
  cube c;
  const run res = classify(c);
  EXPECT_TRUE(res.o.accepted);
  EXPECT_EQ(res.o.attempt, 3);
  EXPECT_EQ(res.lines, concat({block, {"Valid: 3"}}));
  EXPECT_TRUE(c.is_solved());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.centre), 6), "rbogwy");
}

TEST_F(ClassifyScan, UnsolvableArrangementFallsBackToTheLastLegalAttempt) {
  // One corner twisted in place: every correct colouring has legal pieces,
  // none a solvable arrangement. The last legal attempt, 23, is redone.
  piece_layout l = home_layout();
  l.corner_tw[0] = 1;
  const cube twisted = cube_from_layout(l);
  load_scan(scan_cube(twisted, sensor_model{}));
  cube c;
  const run res = classify(c);
  EXPECT_FALSE(res.o.accepted);
  EXPECT_TRUE(res.o.pieces_legal);
  EXPECT_EQ(res.o.attempt, 23);
  EXPECT_EQ(res.lines, concat({block, block, {"Valid pieces: 23"}, block}));
  EXPECT_TRUE(same_stickers(c, twisted));
}

TEST_F(ClassifyScan, NoLegalPiecesLeavesAttempt23) {
  // Random readings: no cube at all.
  std::mt19937 gen(3);
  std::uniform_int_distribution<int> ch(0, 400);
  for (int i = 0; i < n_facelets; ++i) r[i] = ch(gen), g[i] = ch(gen), b[i] = ch(gen);
  cube c;
  const run res = classify(c);
  EXPECT_FALSE(res.o.accepted);
  EXPECT_FALSE(res.o.pieces_legal);
  EXPECT_EQ(res.o.attempt, 23);
  EXPECT_EQ(res.lines, concat({block, block}));
  EXPECT_EQ(c.valid_pieces(), 0);
  // The cube is what attempt 23 (raw metrics, strategy 11) made of the scan.
  cube again;
  determine_colors(again, 11);
  EXPECT_TRUE(same_stickers(c, again));
}

TEST_F(ClassifyScan, UniformReadingsAreReadAsASolvedCube) {
  // All 54 readings alike (a blank or saturated scan): every sort keeps the
  // starting order, which groups the facelets face by face, so the scan is
  // taken for a solved cube at attempt 0. No division by zero, no overflow.
  for (int v : {0, 1, 150, 32767}) {
    for (int i = 0; i < n_facelets; ++i) r[i] = g[i] = b[i] = v;
    cube c;
    const run res = classify(c);
    EXPECT_TRUE(res.o.accepted) << v;
    EXPECT_EQ(res.o.attempt, 0) << v;
    EXPECT_TRUE(c.is_solved()) << v;
  }
}

TEST_F(ClassifyScan, AnyArrangementOfTheSixColoursIsRead) {
  // The ranking finds the colours by their order, never by which face shows
  // which: every one of the 720 ways to put the six colours on the faces
  // (the usual scheme, its mirror image and the rest) is read as the cube it
  // is, through the typical sensor.
  int perm[6] = {0, 1, 2, 3, 4, 5};
  std::mt19937_64 gen(11);
  int arrangements = 0;
  do {
    sensor_model m = typical_sensor(arrangements + 1);
    std::copy(perm, perm + 6, m.face_colour);
    const cube want = random_cube(gen);
    load_scan(scan_cube(want, m));
    cube c;
    const run res = classify(c);
    EXPECT_TRUE(res.o.accepted) << "arrangement " << arrangements;
    EXPECT_TRUE(same_stickers(c, want)) << "arrangement " << arrangements;
    ++arrangements;
  } while (std::next_permutation(perm, perm + 6));
  EXPECT_EQ(arrangements, 720);
}

}  // namespace
