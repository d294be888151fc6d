#pragma once
// Recovers the answer a solve request gave from the scanned cube and the
// move count alone: replays the solver's own search (cube::solve, in its
// order) and collects every result it keeps with that many moves, until it
// keeps a shorter one or a cap of orientation steps. The solver's deadline
// fell somewhere among them, so the robot got one of them.
//
// The replay drives the search through its seams (search_hooks.h): the probe
// counts orientation steps and the clock, read after every step once a
// result exists, sees each kept result and ends the search; the solver itself
// is unchanged. Not reentrant; the move tables must be bound.

#include <vector>

#include "cube/cube.h"
#include "link/robot_link.h"

// What the replay may take of a doctor run's 2 s of processor time: 0.7 to
// 1.6 s on the development machine under load (0.33 to 0.8 us per step).
// Almost seven times what the controller makes in its 3 s (about 295,000),
// so the robot's answer lies within it; a solver on a PC makes more (about
// 10 million in 3 s on a fast one, 7.6 to 8.2 million on the development
// machine under load), and its answer may lie past the cap: the turning
// check then says so rather than concluding (answer_replay::capped).
inline constexpr long replay_step_cap = 2'000'000;

struct answer_replay {
  std::vector<std::vector<robot_move>> answers;  // in the order the search kept them
  long steps = 0;             // orientation steps replayed
  long first_kept_step = -1;  // step at which the first of them was kept
  bool shorter = false;       // the search went on to keep a shorter result
  bool capped = false;        // the cap ended the replay
  int shortest_seen = -1;     // length of the last result kept (any length)
};

// Replays the search of the scanned cube (only its stickers count).
answer_replay replay_answers(const cube& scanned, int length, long cap = replay_step_cap);
