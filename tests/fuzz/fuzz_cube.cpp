// The cube model on arbitrary stickers. The first byte picks the form of the
// rest: raw sticker bytes (most fail the piece check), or a piece layout (any
// permutation, twists and flips: legal pieces, legal or illegal
// arrangement). Every cube that passes valid_pieces goes under all 24
// orientations through the stage solve in its sticker form, in the search's
// piece form and in the plain form that computes the index of every stage;
// the three agree in moves (the sticker and plain forms in stickers too),
// with no limit and with a limit taken from the input (a limited solve ends
// over the limit or as the unlimited one), and the moves solve the cube
// exactly when valid_positions accepts it, which it does exactly when the
// pieces' layout is one that face turns reach.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cube/cube.h"
#include "cube/cube_map.h"
#include "cube/cube_pieces.h"
#include "cube/remap.h"
#include "fuzz_scratch.h"
#include "sim/random_cube.h"
#include "solver/mtab.h"
#include "reference/stage_solve_ref.h"

namespace {

// A layout from bytes: each piece takes one of the slots still free (Lehmer
// order), then its twist or flip. Missing bytes count as 0.
piece_layout layout_from(const uint8_t* d, size_t n) {
  size_t at = 0;
  auto next = [&] { return at < n ? d[at++] : 0; };
  piece_layout l = home_layout();
  int free_c[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  for (int k = 0; k < 8; ++k) {
    const int pick = next() % (8 - k);
    l.corner_at[k] = free_c[pick];
    for (int j = pick; j + 1 < 8 - k; ++j) free_c[j] = free_c[j + 1];
    l.corner_tw[k] = next() % 3;
  }
  int free_e[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  for (int k = 0; k < 12; ++k) {
    const int pick = next() % (12 - k);
    l.edge_at[k] = free_e[pick];
    for (int j = pick; j + 1 < 12 - k; ++j) free_e[j] = free_e[j + 1];
    l.edge_fl[k] = next() % 2;
  }
  return l;
}

// The piece form of the stage solve (the search's) against the sticker
// form: the same result; within the limit the same move list, past it the
// sticker form's or a start of it (the record that went past the limit may
// be left unread); the cube's stickers untouched.
void check_piece_form(const cube& c, const cube_pieces& p, int f0, int f1, int limit, const cube& want,
                      bool want_ok) {
  cube q = c;
  q.mv_n = 0;
  FUZZ_CHECK(solve_pieces(q, p, f0, f1, limit) == want_ok);
  FUZZ_CHECK(want_ok ? q.mv_n == want.mv_n : q.mv_n <= want.mv_n);
  FUZZ_CHECK(std::memcmp(q.mv_f, want.mv_f, sizeof(int) * q.mv_n) == 0);
  FUZZ_CHECK(std::memcmp(q.mv_r, want.mv_r, sizeof(int) * q.mv_n) == 0);
  FUZZ_CHECK(std::memcmp(q.sticker, c.sticker, sizeof q.sticker) == 0);
}

// One orientation: the stage solve in its sticker form against the plain
// form, with no limit and with the input's, and the piece form against both.
void check_orientation(const cube& c, const cube_pieces& p, int f0, int f1, int limit, int positions) {
  remap& rm = cm.get_remap(f0, f1);
  cube fast = c;
  fast.mv_n = 0;
  cube plain = fast;
  // No move list reaches the largest limit: these two run every stage,
  // and the limited solves below are measured against them.
  fast.solve(rm, 2147483647, 0);
  stage_solve_ref(plain, rm, 2147483647, 0);
  FUZZ_CHECK(fast.mv_n == plain.mv_n);
  FUZZ_CHECK(std::memcmp(fast.mv_f, plain.mv_f, sizeof(int) * fast.mv_n) == 0);
  FUZZ_CHECK(std::memcmp(fast.mv_r, plain.mv_r, sizeof(int) * fast.mv_n) == 0);
  FUZZ_CHECK(std::memcmp(fast.sticker, plain.sticker, sizeof fast.sticker) == 0);
  cube done = c;
  for (int i = 0; i < fast.mv_n; ++i) done.rot(fast.mv_f[i], fast.mv_r[i]);
  FUZZ_CHECK(done.is_solved() == (positions == 1));

  // Limited: a success ran every stage, as above, within the limit; a
  // failure stopped at the stage whose list went over the limit.
  cube lfast = c;
  lfast.mv_n = 0;
  cube lplain = lfast;
  const bool ok_fast = lfast.solve(rm, limit, 0);
  const bool ok_plain = stage_solve_ref(lplain, rm, limit, 0);
  FUZZ_CHECK(ok_fast == ok_plain);
  if (ok_fast) {
    FUZZ_CHECK(lfast.mv_n == fast.mv_n && lfast.mv_n <= limit);
    FUZZ_CHECK(std::memcmp(lfast.mv_f, fast.mv_f, sizeof(int) * fast.mv_n) == 0);
  } else {
    FUZZ_CHECK(lfast.mv_n > limit);
  }
  FUZZ_CHECK(lfast.mv_n == lplain.mv_n);
  FUZZ_CHECK(std::memcmp(lfast.mv_f, lplain.mv_f, sizeof(int) * lfast.mv_n) == 0);
  FUZZ_CHECK(std::memcmp(lfast.mv_r, lplain.mv_r, sizeof(int) * lfast.mv_n) == 0);
  FUZZ_CHECK(std::memcmp(lfast.sticker, lplain.sticker, sizeof lfast.sticker) == 0);
  // Once, with the input's limit: without a limit byte it is the unlimited
  // solve (the search's piece form always runs with one).
  check_piece_form(c, p, f0, f1, limit, lfast, ok_fast);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (int s = 0; s < 4; ++s) mt[s].init(s);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  cube c;
  int reachable = -1;  // whether the layout is one face turns reach; -1 raw stickers
  if (data[0] % 2 == 0) {
    if (size < 49) return 0;
    std::memcpy(c.sticker, data + 1, 48);
  } else {
    const piece_layout l = layout_from(data + 1, size - 1);
    c = cube_from_layout(l);
    reachable = layout_legal(l) ? 1 : 0;
    FUZZ_CHECK(c.valid_pieces());
  }
  if (!c.valid_pieces()) return 0;
  for (int f = 0; f < 6; ++f)
    for (int p = 0; p < 8; ++p) FUZZ_CHECK(c.sticker[f][p] < 6);

  // Whether face turns reach the layout, from the parities, twists and flips
  // of the pieces (for raw stickers, of the pieces found in them).
  if (reachable < 0) {
    piece_layout l;
    FUZZ_CHECK(layout_of(c, l));  // valid_pieces found the 20 pieces too
    reachable = layout_legal(l) ? 1 : 0;
  }
  const int positions = c.valid_positions();
  FUZZ_CHECK(positions == reachable);

  // A limit on the moves from byte 49 (after the stickers of the raw form;
  // the layout form reads bytes 1..40): 0..47, or none without that byte.
  const int limit = size > 49 ? data[49] % 48 : 2147483647;
  cube_pieces pieces;
  FUZZ_CHECK(pieces_of(c, pieces));
  for (int f0 = 0; f0 < 6; ++f0)
    for (int f1 = 0; f1 < 6; ++f1)
      if (cm.adjacent(f0, f1)) check_orientation(c, pieces, f0, f1, limit, positions);
  return 0;
}
