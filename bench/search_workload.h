#pragma once
// A fixed, seeded workload of orientation steps as the search takes them:
// path cubes (scanned stickers turned by the pre-moves, the pre-moves in the
// list) with the limit the search handed to each of the 24 orientations.
#include <cstdint>
#include <vector>

#include "cube/cube.h"
#include "cube/cube_pieces.h"

struct step_group {
  cube path;
  int limit[24];
  // The pieces of the path before its last pre-move, and that move
  // (3 * face + t): the search turns its parent's pieces by it. Unset (null
  // tables) at depth 0, where the search makes the pieces from the stickers.
  cube_pieces before;
  int last_move;
};

// Binds the four built-in tables to mt.
void bind_tables();

// Runs the search on `cubes` seeded random cubes and records, for each, the
// `groups` pre-move sequences that follow the first `skip` ones (24
// orientation steps per sequence). skip = 262 starts at depth 3 (1 + 18 + 243
// sequences before it), where the limits are those of a long search.
std::vector<step_group> record_steps(int cubes, int skip, int groups, uint64_t seed);

// The form of the stage solve a step runs: the search's (the path's pieces,
// turned from its parent's once per group as the search turns them once per
// pre-move sequence),
// the sticker form of cube::solve(remap&, int, int), or the plain form of
// the tests.
enum class step_form { pieces, stickers, plain };

// One orientation step per (group, orientation) with the search's limit:
// refill the work cube from the path cube (its list; its stickers too for
// the sticker forms), then the stage solve, reading the clock after it when
// `with_clock`. Returns the total length of the successful results (keeps
// the work alive).
long run_steps(const std::vector<step_group>& w, step_form form, bool with_clock);

// Where the orientation steps of a workload end, by the plain stage solve:
// end[s] for s = 0 to 3 counts the steps whose stage s took the list past
// the limit, end[4] those with a result within it; read[s] the steps that
// read a record of stage s, moves[s] the moves of those records.
// (The list can shrink at a record: its first moves merge with the list's last.)
struct stage_census {
  long steps;
  long end[6];
  long read[4];
  long moves[4];
  int shrink[4];     // the most moves the merges saved on a record of stage s
  long room[4][20];  // steps past the limit at stage s by limit - length before it
  // Steps past the limit at stage s whose record's first move turns a face
  // off the axis of the list's last move (the search's piece form refuses
  // those from their length, reading no move past the first), and the moves
  // of past-limit records that the piece form leaves unread.
  long refused_unread[4];
  long moves_unread[4];
};
stage_census census_stages(const std::vector<step_group>& w);
