/*
 * Orders the candidate move lists of one position and routes each stage to its search.
 */
#include "tables/search.h"

#include <cstring>

#include "cube/check.h"
#include "tables/search_parts.h"

namespace kq7t {

namespace {

bool starts_face0(int n, const uint8_t* mv) { return n > 0 && mv[0] / 3 == 0; }

}  // namespace

bool better(int stage, int n, const uint8_t* mv, const solution& cur) {
  if (cur.n == no_solution) return true;
  if (n != cur.n) return n < cur.n;
  if (stage == 3) {
    bool a = starts_face0(n, mv), b = starts_face0(cur.n, cur.mv);
    // Here b true means only the current list starts with face 0, so it loses.
    if (a != b) return b;
  }
  // Lengths are equal by now; an identical list is not better, so cur stays.
  return std::memcmp(mv, cur.mv, n) < 0;
}

std::vector<solution> solve_stage(int stage, const search_options& opt, progress& prog) {
  KQ7_ASSERT(0 <= stage && stage < 4);
  if (stage == 0) return solve_stage0(opt, prog);
  if (stage < 3) return solve_stage12(stage, opt, prog);
  return solve_stage3(opt, prog);
}

}  // namespace kq7t
