#include "doctor/turning/answer_replay.h"

#include <stdexcept>

#include "cube/search_hooks.h"

namespace {

struct replay_state {
  const cube* best = nullptr;  // the cube whose search runs: it holds the kept result
  int length = 0;
  long cap = 0;
  answer_replay* out = nullptr;
};
replay_state state;

// Past any deadline the search sets from a reading of 0.
constexpr clock_t stop_reading = 0x7FFFFFFF;

void record() {
  const cube& b = *state.best;
  answer_replay& r = *state.out;
  r.shortest_seen = b.mv_n;
  if (b.mv_n != state.length) return;
  // The clock is read after every step: the kept result is compared in place
  // and copied only when it is new.
  if (!r.answers.empty() && static_cast<int>(r.answers.back().size()) == b.mv_n) {
    const std::vector<robot_move>& last = r.answers.back();
    bool same = true;
    for (int i = 0; i < b.mv_n && same; ++i) same = last[i].face == b.mv_f[i] && last[i].turn == b.mv_r[i];
    if (same) return;
  }
  std::vector<robot_move> m;
  for (int i = 0; i < b.mv_n; ++i) m.push_back({b.mv_f[i], b.mv_r[i]});
  if (r.answers.empty()) r.first_kept_step = r.steps;
  r.answers.push_back(std::move(m));
}

void count_step(const cube&, int, int) { ++state.out->steps; }

// Read by the search after every orientation step once it holds a result.
clock_t replay_clock() {
  const cube& b = *state.best;
  if (b.mv_n > cube::max_moves) return 0;  // no result yet (the reading that sets the deadline)
  record();
  answer_replay& r = *state.out;
  if (b.mv_n < state.length) {
    r.shorter = true;
    return stop_reading;
  }
  if (r.steps >= state.cap) {
    r.capped = true;
    return stop_reading;
  }
  return 0;
}

// Puts the solver's own seams back whatever happens.
struct hooks_guard {
  clock_t (*clock)() = kq7_clock;
  void (*probe)(const cube&, int, int) = kq7_search_probe;
  uint32_t bound = kq7_clock_bound;
  ~hooks_guard() {
    kq7_clock = clock;
    kq7_search_probe = probe;
    kq7_clock_bound = bound;
  }
};

}  // namespace

answer_replay replay_answers(const cube& scanned, int length, long cap) {
  if (length < 0 || length > cube::max_moves) throw std::invalid_argument("move count out of range");
  answer_replay r;
  cube c;
  c.take_stickers(scanned);
  state = {&c, length, cap, &r};
  {
    hooks_guard g;
    kq7_clock = replay_clock;
    kq7_search_probe = count_step;
    kq7_clock_bound = kq7_read_every_step;  // the replay's clock jumps past the deadline at once
    c.solve(3000);
  }
  // A result of 7 moves or fewer ends the search before the clock is read.
  record();
  state = {};
  return r;
}
