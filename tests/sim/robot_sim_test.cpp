// The robot simulator's virtual cube: move text, the faults it can put on a
// cube or a scan, and the letters it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>

#include "cube/cube.h"
#include "sim/cube_orientation.h"
#include "sim/random_cube.h"
#include "sim/robot_sim.h"
#include "solver/mtab.h"

namespace {

class RobotSim : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (int s = 0; s < 4; ++s) mt[s].init(s);
  }
};

TEST_F(RobotSim, MoveTextRoundTripsAndRejectsNonMoves) {
  const std::vector<robot_move> m = parse_move_text(" 4:2, 0:-1\t5:1 ");
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(moves_text(m), "3 moves: 4:2 0:-1 5:1");
  EXPECT_TRUE(parse_move_text("").empty());
  for (const char* bad : {"6:1", "0:3", "0:0", "0:-2", "1", "1:", ":1", "a:1", "1:1x", "-1:1"}) {
    EXPECT_THROW(parse_move_text(bad), std::runtime_error) << bad;
  }
}

TEST_F(RobotSim, MovesAndTheirInverseCancel) {
  cube c = seeded_cube(3);
  const cube start = c;
  std::vector<robot_move> m = parse_move_text("0:1 4:2 1:-1 5:1");
  apply_moves(c, m);
  EXPECT_NE(std::memcmp(c.sticker, start.sticker, sizeof c.sticker), 0);
  apply_moves(c, parse_move_text("5:-1 1:1 4:2 0:-1"));
  EXPECT_EQ(std::memcmp(c.sticker, start.sticker, sizeof c.sticker), 0);
}

TEST_F(RobotSim, SeedsGiveLegalCubesOfTheirOwn) {
  EXPECT_EQ(std::memcmp(seeded_cube(7).sticker, seeded_cube(7).sticker, 48), 0);
  EXPECT_NE(std::memcmp(seeded_cube(7).sticker, seeded_cube(8).sticker, 48), 0);
  for (uint64_t s = 0; s < 20; ++s) {
    cube c = seeded_cube(s);
    EXPECT_EQ(c.valid_pieces(), 1);
    EXPECT_EQ(c.valid_positions(), 1);
  }
}

TEST_F(RobotSim, AWholeCubeTurnMovesEveryFaceletWithItsColour) {
  // What a person sees on the turned cube is the net turned the same way,
  // and a solved cube stays solved in every orientation.
  const sensor_model m0 = typical_sensor(2);
  for (int o = 0; o < orientation_count; ++o) {
    SCOPED_TRACE(o);
    cube c = seeded_cube(4);
    sensor_model m = m0;
    turn_whole_cube(c, m, o);
    EXPECT_EQ(cube_letters(c, m), net_in_orientation(cube_letters(seeded_cube(4), m0), o));
    cube solved;
    turn_whole_cube(solved, m, o);
    EXPECT_TRUE(solved.is_solved());
  }
}

// Twist and flip keep a legal set of pieces but leave no solution; a
// misread corner is no set of pieces at all, even on the solved cube.
TEST_F(RobotSim, PieceFaultsBreakWhatTheyClaim) {
  struct row {
    sim_fault f;
    int pieces, positions;
  };
  const row rows[] = {{sim_fault::twist, 1, 0}, {sim_fault::flip, 1, 0}, {sim_fault::misread, 0, -1}};
  for (const row& r : rows) {
    for (uint64_t s : {0u, 1u, 2u}) {
      SCOPED_TRACE(std::string(fault_name(r.f)) + " seed " + std::to_string(s));
      cube c = with_fault(s == 0 ? cube() : seeded_cube(s), r.f);
      EXPECT_EQ(c.valid_pieces(), r.pieces);
      if (r.positions >= 0) {
        EXPECT_EQ(c.valid_positions(), r.positions);
      }
    }
  }
  for (sim_fault f : {sim_fault::none, sim_fault::dark, sim_fault::cut, sim_fault::range}) {
    cube c = with_fault(seeded_cube(4), f);
    EXPECT_EQ(std::memcmp(c.sticker, seeded_cube(4).sticker, 48), 0) << fault_name(f);
  }
}

TEST_F(RobotSim, ScanFaultsActOnTheNumbers) {
  const cube c = seeded_cube(5);
  const sensor_model m;
  const std::vector<int> clean = scan_numbers_of(c, m, sim_fault::none);
  ASSERT_EQ(clean.size(), 162u);
  EXPECT_EQ(clean, scan_numbers_of(c, m, sim_fault::twist));  // piece faults go through with_fault
  EXPECT_EQ(scan_numbers_of(c, m, sim_fault::dark), std::vector<int>(162, 0));
  EXPECT_EQ(scan_numbers_of(c, m, sim_fault::cut), std::vector<int>(clean.begin(), clean.begin() + 100));
  std::vector<int> range = scan_numbers_of(c, m, sim_fault::range);
  ASSERT_EQ(range.size(), 162u);
  EXPECT_EQ(range[61], 40000);
  range[61] = clean[61];
  EXPECT_EQ(range, clean);
  for (const char* name : {"none", "twist", "flip", "misread", "dark", "cut", "range"})
    EXPECT_EQ(fault_name(*fault_by_name(name)), name);
  EXPECT_FALSE(fault_by_name("Twist"));
}

TEST_F(RobotSim, LettersFollowTheFaceColours) {
  sensor_model m;
  m.face_colour[0] = 4;  // face 0 white, face 4 red
  m.face_colour[4] = 0;
  cube c;
  c.rot(1, 1);
  const net_letters l = cube_letters(c, m);
  EXPECT_EQ(l[8], 'w');
  EXPECT_EQ(l[9 * 4 + 8], 'r');
  // Every letter shows as often as a cube has stickers of one colour.
  for (char ch : std::string("rbogwy")) EXPECT_EQ(std::count(l.begin(), l.end(), ch), 9) << ch;
  // After a turn of face 1, face 0 keeps most of its own colour.
  EXPECT_EQ(l[0 * 9 + 1], 'w');
}

}  // namespace
