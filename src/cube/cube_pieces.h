#pragma once
// The search's form of a cube for its orientation steps: where each of the 20
// pieces lies and how it is turned. A stage's index digits come from its
// pieces through a table per orientation, and a face turn moves a piece by
// one table read, so the step neither scans stickers nor turns them. The
// sticker form (cube::solve(remap&, int, int)) stays the reference: the
// tests hold the two equal.

#include "cube/cube.h"

struct cube_pieces {
  const void* tables;  // the solver's tables they are read with

  // Each stage's records as mt held them when the pieces were made, checked
  // then (bound, large enough for every index of the stage, records of the
  // tables' format, whose sizes the step takes as constants).
  struct stage_records {
    const unsigned char* data[4];
  } records;

  // Where colour d of a piece lies, in the frame's codes (corners 0 to 23,
  // edges 24 + code): corner j (0 to 7, numbered as the slots of the
  // search's first orientation, the frame) at 3 * j + d, edge j (0 to 11) at
  // 24 + 2 * j + d. What each orientation's plan codes are read from, made
  // once for the 24.
  unsigned char place[48];
};

// The pieces of c's stickers, with mt's records as bound now (checked: bound
// and large enough for the stages); false when the stickers do not form the
// 8 corners (in their turning order) and the 12 edges, each once.
bool pieces_of(const cube& c, cube_pieces& p);

// The pieces of `from` after the real move 3 * face + t (t = 0, 1, 2 for
// turns 1, 2, -1), into `to`: what pieces_of gives for the turned stickers,
// by a table read per colour instead of a scan.
void turn_pieces(const cube_pieces& from, int move, cube_pieces& to);

// cube::solve(cm.get_remap(f0, f1), limit, 0) on a cube with the stickers p
// was made from and c's move list: the same result and, on a true return,
// the same move list; on a false return the list is the sticker form's or a
// start of it (the record that went past the limit may be left unread). c's
// stickers are neither read nor changed. f0 and f1 must be neighbours
// (checked).
bool solve_pieces(cube& c, const cube_pieces& p, int f0, int f1, int limit);

// The same; kept, at most c's list length on entry, is lowered to the first
// entry of that list that a merge changed, if below. The search refills only
// the entries from there for its next orientation.
bool solve_pieces(cube& c, const cube_pieces& p, int f0, int f1, int limit, int& kept);

// Before the next step on work, whose first moves were the path's pre-moves
// until a step changed those from kept on: refills them and sets work's
// list to the pre-moves (kept then covers them all).
inline void refill_pre_moves(cube& work, const cube& path, int& kept) {
  for (int i = kept; i < path.mv_n; ++i) {
    work.mv_f[i] = path.mv_f[i];
    work.mv_r[i] = path.mv_r[i];
  }
  work.mv_n = kept = path.mv_n;
}
