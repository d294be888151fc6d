#pragma once
// The turning check: after a request answered with moves, a check scan shows
// the cube the robot made. When it is not what the answer leaves (all 54
// facelets, whatever orientation the whole cube was scanned in), the robot's
// turning mistakes are tried on the earlier cube until one gives the later
// cube exactly.

#include <span>
#include <vector>

#include "cube/cube.h"
#include "sim/cube_orientation.h"
#include "link/net_print.h"
#include "link/robot_link.h"
#include "sim/turn_mistake.h"

// The letters a cube of face numbers shows with the centres of this net.
net_letters letters_of(const cube& c, const net_letters& centres);

struct turn_fit {
  turn_mistake mistake;
  int answer = 0;           // the first candidate answer it fits (index)
  int answers_fitting = 0;  // how many of the candidates it fits
  int first_move = 0;       // 0-based: the first move of that answer it changes
};

struct turn_check {
  // The later scan's centres are the earlier ones in some orientation (else
  // nothing can be compared).
  bool orientation_found = false;
  int orientation = 0;
  // The later cube is what the moves leave (for one of the candidates).
  bool as_expected = false;
  int expected_answer = -1;
  // Mistakes that give the later cube exactly, in the order tried.
  std::vector<turn_fit> fits;
  // What the robot should have made, seen as the later scan saw the cube.
  net_letters expected{};
  // The later cube in the earlier cube's frame (face numbers of its centres),
  // when every sticker shows one of those centres' letters.
  bool target_known = false;
  cube target;
};

// before: the earlier cube (face numbers) with its net (for the centres);
// answers: the moves the robot may have been told; later: the check scan.
turn_check check_turning(const cube& before, const net_letters& before_net,
                         std::span<const std::vector<robot_move>> answers, const net_letters& later);
