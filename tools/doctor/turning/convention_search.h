#pragma once
// Learns how the robot turned what it was told from one answer and the check
// scan: every relabelling of the six faces (720: its own numbering, the cube
// held in another orientation or mirror image) together with either a map of
// the turn values shared by all faces (27) and any set of faces turned the
// other way on top of it (64), or one face with a map of its own (26). A
// depth-first search chooses each face's turned face and map in the order the
// answer first turns them; an ending traces the check cube's stickers back
// through the made moves and stops at the first that differs. One answer
// costs at most 720 * (64 * 27 + 6 * 26) endings, whatever the cube.
//
// When none of those fits, two things at once: a move left out or an early
// stop on top of any relabelling with any shared turn map (and, as told, of
// any faces reversed or one face's own map), and two faces each with a map of
// their own. Where nothing fits still, the closest fit is named: the whole-cube
// relabelling and shared map that explain the answer's moves up to one move,
// and that move.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cube/cube.h"
#include "link/robot_link.h"
#include "sim/move_convention.h"
#include "sim/turn_mistake.h"

struct convention_fit {
  move_convention convention;    // the simplest one that makes these moves
  turn_mistake lost;             // a move left out or an early stop on top (kind none: neither)
  std::vector<robot_move> made;  // the moves the robot made
  int answer = 0;                // index of the candidate answer it fits first
  int cost = 0;                  // how far from the protocol's convention
};

// Where nothing fits: the convention that explains the answer's moves up to
// one move, made as told from there on, and that move.
struct closest_fit {
  bool found = false;
  move_convention convention;
  int answer = 0;        // index of the candidate answer
  int moves_fitting = 0;  // it explains the moves before this one (0-based: where it stops fitting)
  int stickers_off = 0;   // of 48, whatever that one move was
  std::optional<robot_move> made_instead;  // the one turn there that leaves every sticker right, if any
};

struct convention_search {
  // Each distinct list of made moves that gives the check cube, simplest
  // convention first; two or more cannot be told apart by the scan.
  std::vector<convention_fit> fits;
  long endings = 0;  // move lists tried to the end
  int answers_searched = 0;  // candidate answers searched before the cap
  bool two_at_once = false;  // no single convention fitted: two things at once were tried
  int answers_searched_two = 0;  // of them, before the cap
  closest_fit closest;  // when nothing fits
};

// The endings one request may try: answers beyond it are not searched. One
// answer of 20 to 24 moves takes about 600,000 endings (its turn maps that
// the answer cannot tell apart are tried once), so about ten are searched.
// Two things at once have a cap of their own: a move left out or an early
// stop counts as every move list it tries (about 900,000 per answer).
inline constexpr long convention_ending_cap = 6'000'000;
inline constexpr long two_at_once_cap = 3'000'000;

// before: the cube the answer was for; target: the check cube in the same
// frame (face numbers of before's centres).
convention_search find_conventions(const cube& before, std::span<const std::vector<robot_move>> answers,
                                   const cube& target, long cap = convention_ending_cap,
                                   long two_cap = two_at_once_cap);

// What the robot did and what to change, for people; told: the answer.
std::string convention_sentence(const convention_fit& f, std::span<const robot_move> told);

// The closest fit for people: what it explains and where it stops fitting.
std::string closest_sentence(const closest_fit& c, std::span<const robot_move> told);
