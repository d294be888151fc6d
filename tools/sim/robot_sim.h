#pragma once
// The robot simulator's virtual cube: a scramble (a move sequence or a
// seeded uniformly random legal cube), deliberate faults for trying the
// solver's answers, the scan the colour-sensor model reads from it, and the
// returned moves turned on it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cube/cube.h"
#include "link/net_print.h"
#include "link/robot_link.h"
#include "sim/sensor_model.h"

// What goes wrong on the way from the cube to the data file.
enum class sim_fault {
  none,
  twist,    // one corner twisted in place: legal pieces, unsolvable (answer 5)
  flip,     // one edge flipped in place: legal pieces, unsolvable (answer 5)
  misread,  // two stickers of one corner read swapped: a mirror-image corner (answer 7)
  dark,     // the sensor covered: every reading 0 (answer 7)
  cut,      // the scan stops after 100 of its 162 numbers (answer 7)
  range,    // one reading of 40000, beyond what a sensor reports (answer 7)
};

// The fault's name as on the command line ("none", "twist", ...); none for
// an unknown name.
std::optional<sim_fault> fault_by_name(std::string_view name);
std::string_view fault_name(sim_fault f);

// Moves in the "face:turn" notation of moves_text ("4:2 0:-1"), separated by
// spaces or commas. Throws std::runtime_error on anything else.
std::vector<robot_move> parse_move_text(std::string_view text);

// Turns the cube by the moves, first to last.
void apply_moves(cube& c, std::span<const robot_move> moves);

// The whole cube turned into orientation o (cube_orientation.h), as a robot
// may hold it for another scan: the stickers move with their faces, and each
// face shows the colour of the centre that now lies there.
void turn_whole_cube(cube& c, sensor_model& m, int o);

// A uniformly random legal cube from the seed (the same cube for the same
// seed on every platform the standard engine runs on).
cube seeded_cube(uint64_t seed);

// The cube with the piece-level faults applied (twist, flip, misread); the
// other faults leave the cube alone and act on the scan.
cube with_fault(const cube& c, sim_fault f);

// The numbers the robot program writes into the data file for the cube as
// the sensor model reads it, with the scan-level faults applied (dark, cut,
// range).
std::vector<int> scan_numbers_of(const cube& c, const sensor_model& m, sim_fault f);

// The letters a person sees on the cube: a sticker holding face v shows the
// colour of face v's centre.
net_letters cube_letters(const cube& c, const sensor_model& m);
