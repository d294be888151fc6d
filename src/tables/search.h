#pragma once
// Shortest move sequences for every position of a stage, in the producer's
// internal numbering (pieces.h). Stage 0 by breadth-first search over its
// four pieces; stages 1 to 3 by meeting in the middle: two canonical
// sequences a and b that leave the earlier stages' pieces on the same
// locations give the position "a, then the inverse of b", which b followed by
// the inverse of a solves.

#include <atomic>
#include <cstdint>
#include <vector>

namespace kq7t {

// A move list; n = no_solution while none is found.
constexpr uint8_t no_solution = 255;
struct solution {
  uint8_t n = no_solution;
  uint8_t mv[17] = {};
};

// The order among solutions of one position: shorter first; in stage 3 a
// list that does not start with face 0 before one that does; then the move
// bytes in lexicographic order. Every choice is thereby independent of the
// order in which the search meets the candidates.
bool better(int stage, int n, const uint8_t* mv, const solution& cur);

// Work done so far, for the progress lines.
struct progress {
  std::atomic<long long> done{0};
  std::atomic<long long> total{0};
  // Time spent by all threads in the parts of a join, in microseconds.
  std::atomic<long long> us_enumerate{0}, us_sort{0}, us_pair{0};
};

struct search_options {
  int threads = 1;
};

// One solution per position of the stage, indexed by rank_of (pieces.h);
// positions never met (including the solved one) keep n = no_solution.
std::vector<solution> solve_stage(int stage, const search_options& opt, progress& prog);

}  // namespace kq7t
