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

// Where the kernel serves the real time without a system call (x86-64 and
// 64-bit ARM), reading it spares readings of the processor clock; elsewhere
// (the controller, an ARM9) each reading is a system call as the processor
// clock's is, the bound's more frequent readings would cost more than they
// spare, and the search reads the processor clock alone.
#if defined(__x86_64__) || defined(__aarch64__)
namespace {
uint64_t monotonic_us() {
  timespec ts;
  if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return UINT64_MAX;
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint32_t>(ts.tv_nsec) / 1000u;
}
}  // namespace
uint64_t (*kq7_wall_clock)() = monotonic_us;
#else
uint64_t (*kq7_wall_clock)() = nullptr;
#endif
clock_t (*kq7_wall_bounds)() = clock;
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

// The real time as a bound (see kq7_wall_clock): whether this search uses
// it; the real time at the last good reading of the processor clock, and the
// budget left then less the bound (0: no bound to use); the readings of the
// real time since.
bool wall_used = false;
uint64_t wall_then = 0;
uint32_t wall_room = 0;
int wall_readings = 0;

// After a good reading that left `left` ticks: the real time from now on.
void start_wall(uint32_t left) {
  wall_room = 0;
  wall_readings = 0;
  if (!wall_used || left <= kq7_clock_bound) return;
  const uint64_t w = kq7_wall_clock();
  if (w == UINT64_MAX) return;
  wall_then = w;
  wall_room = left - kq7_clock_bound;
}

// After a good reading `now`: whether the deadline has come and, if not, how
// many of the next steps cannot reach it (count * bound < budget left).
// The deadline is a 32-bit clock value; the signed difference of two such
// values stays right across the wrap of the 32-bit clock_t of the controller.
// Computed unsigned, then converted.
bool deadline_reached(uint32_t now, uint32_t deadline) {
  if (static_cast<int32_t>(now - deadline) >= 0) return true;
  const uint32_t left = deadline - now;  // 1 to 2^31
  unread_steps = (left - 1) / kq7_clock_bound;
  start_wall(left);
  return false;
}

// Whether the real time shows that the deadline cannot have come; if so, how
// many of the next steps cannot reach it either. The processor time used
// since the last good reading is at most the real time passed (counted a
// thousandth high, for a real-time clock slewed against the processor's)
// plus the bound.
bool wall_shows_time_left() {
  if (wall_room == 0 || wall_readings >= kq7_wall_readings_max) return false;
  const uint64_t w = kq7_wall_clock();
  if (w == UINT64_MAX || w < wall_then) return false;
  const uint64_t passed = w - wall_then;
  const uint64_t used = passed + (passed >> 10);
  if (used >= wall_room) return false;
  ++wall_readings;
  unread_steps = (wall_room - static_cast<uint32_t>(used) - 1) / kq7_clock_bound;
  return true;
}

// Called after an orientation step once a solution exists. A reading of -1
// may be genuine and tells nothing; a run of them is a failed clock and
// counts as past the deadline, so the search always ends.
bool past_deadline(uint32_t deadline) {
  if (unread_steps > 0) {
    --unread_steps;
    return false;
  }
  if (wall_shows_time_left()) return false;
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
  wall_used = kq7_wall_clock != nullptr && kq7_clock == kq7_wall_bounds;
  wall_room = 0;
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
  // The pieces are made once; every pre-move turns them by a table.
  cube_pieces pieces;
  const cube_pieces* const as_pieces = pieces_of(path, pieces) ? &pieces : nullptr;
  for (int n = 0; !path.solve(*this, work, n, as_pieces); ++n) {
  }
  KQ7_ASSERT(mv_n < 0x7FFFFFFF);
}

bool cube::solve(cube& best, cube& work, int n, const cube_pieces* pieces) {
  if (mv_n >= n) {
    // The pre-move sequence is complete: one stage solve per orientation, in
    // the piece form when the stickers make pieces (always, for a cube that
    // passed the piece check), else in the sticker form.
    // The work cube's first `kept` moves are the pre-moves: the piece form
    // says which it changed, so only those are refilled.
    work.copy_moves(*this);
    int kept = mv_n;
    for (int f0 = 0; f0 < 6; ++f0) {
      for (int k = 0; k < 4; ++k) {
        const int f1 = dir_of[f0][k];
        if (kq7_search_probe) kq7_search_probe(*this, f0, f1);
        bool solved;
        if (pieces) {
          refill_pre_moves(work, *this, kept);
          solved = solve_pieces(work, *pieces, f0, f1, best.mv_n, kept);  // orientation get_remap(f0, f1)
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
      if (!stop) {
        // The pieces after the pre-move: the face turned q + 1 quarters from
        // this path's (move 3 * f + q).
        cube_pieces turned;
        if (pieces) turn_pieces(*pieces, 3 * f + q, turned);
        stop = solve(best, work, n, pieces ? &turned : nullptr);
      }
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
