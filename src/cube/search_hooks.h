#pragma once
// Seams of the search driver. The solver itself never changes them; tests and
// tools replace them to drive the deadline or to watch the order of the search.
#include <cstdint>
#include <ctime>

class cube;

// The processor clock the search reads for its deadline (clock by default).
extern clock_t (*kq7_clock)();

// clock() reports a failure as (clock_t)-1. Where clock_t has 32 bits, as on
// the controller, that is also a genuine reading once in every 2^32 ticks
// (71.6 minutes of processor time), and a clock that advances in scheduler
// ticks holds it for a whole tick (10 ms: several hundred orientation steps
// on the controller). So the search takes the clock for failed only after
// this many readings of -1 in a row; then it ends with the best answer found.
constexpr int kq7_clock_failures = 4096;

// The most the process's processor clock advances during one orientation
// step, in clock ticks (microseconds): one scheduler tick at 100 Hz, the
// coarsest tick of a Linux kernel. A step itself takes far less than a
// tick (bench/RESULTS.md measures it), but a kernel that charges processor
// time by ticks moves the clock by a whole tick at once, and only one tick
// can fall within so short a step. After a reading that leaves R ticks of the budget,
// steps whose count times the bound stays below R cannot reach the deadline,
// so the search reads the clock only after the step that could (within the
// bound of the deadline: after every step). A clock that jumps further (two
// ticks charged at once) can make the search stop late by at most the steps
// it skipped: fewer than budget / bound steps, 300 for 3000 ms (a few
// milliseconds on the controller).
constexpr uint32_t kq7_step_clock_bound = 10000;

// The bound the search relies on: kq7_step_clock_bound unless a tool or test
// drives the search with a clock of its own. Never 0.
extern uint32_t kq7_clock_bound;

// The bound that makes the search read the clock after every orientation
// step: a step may advance the clock by any amount, so no step goes unread
// (for a clock that may jump past any deadline at once).
constexpr uint32_t kq7_read_every_step = 0xFFFFFFFFu;

// The real time in microseconds since some fixed moment (CLOCK_MONOTONIC by
// default), or UINT64_MAX when it cannot be read. One thread cannot use more
// processor time than passes meanwhile, plus the tick a kernel that charges
// by ticks may add at once (the bound above): so while the real time since
// a good reading of the processor clock stays below what that reading left
// of the budget, less the bound, the deadline cannot have come. Where the
// steps would read the processor clock, the search reads this one first, and
// the processor clock only when this one cannot tell: the real time costs
// tens of nanoseconds where the kernel serves it without a system call, the
// processor time a system call. Used only while kq7_clock is
// kq7_wall_bounds, the processor clock it bounds (a replaced processor clock
// runs on time of its own); never when null, its default where reading the
// real time is a system call too (the controller).
extern uint64_t (*kq7_wall_clock)();
extern clock_t (*kq7_wall_bounds)();

// After this many readings of the real time in a row the processor clock is
// read all the same: a real-time clock that stopped makes the search late by
// the steps of that many readings at most, never endless.
constexpr int kq7_wall_readings_max = 64;

// Called, when set, before every orientation step of the search with the
// path cube (its list holds the pre-moves) and the orientation (f0, f1).
extern void (*kq7_search_probe)(const cube& path, int f0, int f1);
