// The search driver: the stage solve under all 24 orientations after every
// canonical pre-move sequence of growing length, keeping the shortest list,
// until a list of fewer than 8 moves or the deadline.
#include <cstdint>
#include <ctime>

#include "cube/check.h"
#include "cube/cube.h"
#include "cube/cube_map.h"
#include "cube/cube_pieces.h"
#include "cube/search_hooks.h"

clock_t (*kq7_clock)() = clock;
uint32_t kq7_clock_bound = kq7_step_clock_bound;
void (*kq7_search_probe)(const cube& path, int f0, int f1) = nullptr;

namespace {

constexpr int no_solution = 2147483647;

// Readings of -1 in a row (see kq7_clock_failures); reset by every search.
int failed_readings = 0;

// The orientations in the search's order: f1 = dir_of[f0][k] = cm.dir(f0, k),
// filled by every search (a table read per step instead of a call).
int dir_of[6][4];

// Orientation steps that may still end without a reading: by the bound on
// the clock's advance per step they cannot reach the deadline. Set by every
// good reading, 0 after a failed one.
uint32_t unread_steps = 0;

// After a good reading `now`: whether the deadline has come and, if not, how
// many of the next steps cannot reach it (count * bound < budget left).
// The deadline is a 32-bit clock value; the signed difference of two such
// values stays right across the wrap of the 32-bit clock_t of the controller.
// Computed unsigned, then converted.
bool deadline_reached(uint32_t now, uint32_t deadline) {
  if (static_cast<int32_t>(now - deadline) >= 0) return true;
  const uint32_t left = deadline - now;  // 1 to 2^31
  unread_steps = (left - 1) / kq7_clock_bound;
  return false;
}

// Called after an orientation step once a solution exists. A reading of -1
// may be genuine and tells nothing; a run of them is a failed clock and
// counts as past the deadline, so the search always ends.
bool past_deadline(uint32_t deadline) {
  if (unread_steps > 0) {
    --unread_steps;
    return false;
  }
  const clock_t now = kq7_clock();
  if (now == (clock_t)-1) return ++failed_readings >= kq7_clock_failures;
  failed_readings = 0;
  return deadline_reached(static_cast<uint32_t>(now), deadline);
}

}  // namespace

void cube::solve(int t) {
  mv_n = no_solution;
  failed_readings = 0;
  unread_steps = 0;
  KQ7_ASSERT(kq7_clock_bound != 0);
  const clock_t start = kq7_clock();
  deadline = static_cast<uint32_t>(start) + 1000u * static_cast<uint32_t>(t);
  // The start counts as a reading: the first steps of a long budget go
  // unread. (A budget of 0 has come at once, which the first step finds.)
  if (start != (clock_t)-1) deadline_reached(static_cast<uint32_t>(start), deadline);
  for (int f0 = 0; f0 < 6; ++f0)
    for (int k = 0; k < 4; ++k) dir_of[f0][k] = cm.dir(f0, k);
  cube path;
  path.take_stickers(*this);
  cube work;
  for (int n = 0; !path.solve(*this, work, n); ++n) {
  }
  KQ7_ASSERT(mv_n < 0x7FFFFFFF);
}

bool cube::solve(cube& best, cube& work, int n) {
  if (mv_n >= n) {
    // The pre-move sequence is complete: one stage solve per orientation, in
    // the piece form when the stickers make pieces (always, for a cube that
    // passed the piece check), else in the sticker form.
    cube_pieces pieces;
    const bool as_pieces = pieces_of(*this, pieces);
    // The work cube's first `kept` moves are the pre-moves: the piece form
    // says which it changed, so only those are refilled.
    work.copy_moves(*this);
    int kept = mv_n;
    for (int f0 = 0; f0 < 6; ++f0) {
      for (int k = 0; k < 4; ++k) {
        const int f1 = dir_of[f0][k];
        if (kq7_search_probe) kq7_search_probe(*this, f0, f1);
        bool solved;
        if (as_pieces) {
          refill_pre_moves(work, *this, kept);
          solved = solve_pieces(work, pieces, f0, f1, best.mv_n, kept);  // orientation get_remap(f0, f1)
        } else {
          work.copy_moves(*this);
          work.take_stickers(*this);
          solved = work.solve(cm.get_remap(f0, f1), best.mv_n, 0);
        }
        // Equal length replaces: the later of two equal results is kept.
        if (solved && work.mv_n <= best.mv_n) best.copy_moves(work);
        if (best.mv_n <= 7) return true;
        if (best.mv_n != no_solution && past_deadline(best.deadline)) return true;
      }
    }
    return false;
  }

  // Extend the sequence by one move on each allowed face, turns 1, 2, -1.
  bool stop = false;
  for (int f = 0; f < 6; ++f) {
    // Canonical sequences only: never the same face twice in a row, and two
    // moves on one axis in increasing face order.
    bool allowed = true;
    for (int i = mv_n - 1; i >= 0; --i) {
      const int g = mv_f[i];
      if (cm.adjacent(f, g)) break;
      if (g >= f) {
        allowed = false;
        break;
      }
    }
    if (!allowed) continue;

    const int m = mv_n;
    for (int q = 0; q < 3; ++q) {
      rot(f, 1);
      add_move(f, 1);
      {
        // A scope of its own so that the assertion's text reads "mv_n == n".
        const int n = m + 1;  // the new move was appended, not merged
        KQ7_ASSERT(mv_n == n);
      }
      if (!stop) stop = solve(best, work, n);
    }
    rot(f, 1);
    add_move(f, 1);
    {
      const int n = m + 1;  // the fourth quarter turn cancelled the move
      KQ7_ASSERT(mv_n == n-1);
    }
    if (stop) return true;
  }
  return false;
}
