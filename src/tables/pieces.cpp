/*
 * Represents a cube as the location codes of its pieces and works out how moves and symmetries act
 * on them. The move table comes from turning and scanning a real cube once per move, after which
 * apply needs only look-ups. Ranks number the pieces of one stage by the solver's stage plan. Both
 * tables are built on first use and read the global geometry, so nothing here may run before cm
 * and sm are constructed.
 */
#include "tables/pieces.h"

#include "cube/check.h"
#include "cube/cube.h"
#include "cube/cube_map.h"
#include "solver/cube_idx.h"
#include "solver/solve_map.h"

namespace kq7t {

namespace {

// Scans a real cube with cube_idx and returns every piece's location code.
piece_state scan(const cube& c) {
  cube_idx ci(c, cm.get_remap(0, 1));
  piece_state p;
  for (int k = 0; k < 8; ++k) p.c[k] = static_cast<uint8_t>(ci.ccode[sm.cp0[k]][sm.cp1[k]]);
  for (int k = 0; k < 12; ++k) p.e[k] = static_cast<uint8_t>(ci.ecode[sm.ep0[k]][sm.ep1[k]]);
  return p;
}

piece_moves derive() {
  piece_moves t;
  for (int m = 0; m < n_moves; ++m) {
    cube c;
    c.rot(move_face(m), move_turn(m));
    piece_state p = scan(c);
    // A turn carries location k to location j and turns its stickers by a
    // fixed step; the home-turned piece of slot k shows both.
    for (int k = 0; k < 8; ++k) {
      int j = p.c[k] / 3, o1 = p.c[k] % 3;
      // Home orientation is 2, so the turn adds o1 - 2, which is o1 + 1 modulo 3; an untouched
      // corner has o1 = 2 and keeps o.
      for (int o = 0; o < 3; ++o) t.corner[m][3 * k + o] = static_cast<uint8_t>(3 * j + (o + o1 + 1) % 3);
    }
    for (int k = 0; k < 12; ++k) {
      int j = p.e[k] / 2, o1 = p.e[k] % 2;
      for (int o = 0; o < 2; ++o) t.edge[m][2 * k + o] = static_cast<uint8_t>(2 * j + (o ^ o1 ^ 1));
    }
  }
  return t;
}

struct sym_table {
  uint8_t m[n_syms][n_moves];
  sym_table() {
    const int mirror_faces[6] = {0, 3, 2, 1, 4, 5};
    int k = 0;
    for (int mirror = 0; mirror < 2; ++mirror) {
      for (int d = 0; d < 4; ++d) {
        // The rotations come from the orientations that keep face 0 on
        // face 0, taken in ring order starting with face 1 (the identity).
        const remap& r = cm.get_remap(0, cm.dir(0, (d + 2) % 4));
        for (int mv = 0; mv < n_moves; ++mv) {
          int f = move_face(mv), t = mv % 3;
          // A mirror swaps faces 1 and 3 and reverses the turning sense: move 3 (face 1, t = 0)
          // becomes face 3, t = 2, while half turns keep t = 1.
          if (mirror) {
            f = mirror_faces[f];
            t = 2 - t;
          }
          m[k][mv] = static_cast<uint8_t>(3 * r.fmap(f) + t);
        }
        ++k;
      }
    }
  }
};

}  // namespace

int sym_move(int k, int m) {
  static const sym_table t;
  return t.m[k][m];
}

const piece_moves& moves() {
  static const piece_moves t = derive();
  return t;
}

piece_state home_state() {
  piece_state p;
  for (int k = 0; k < 8; ++k) p.c[k] = static_cast<uint8_t>(3 * k + 2);
  for (int k = 0; k < 12; ++k) p.e[k] = static_cast<uint8_t>(2 * k + 1);
  return p;
}

void apply(piece_state& p, int m) {
  const piece_moves& t = moves();
  for (int k = 0; k < 8; ++k) p.c[k] = t.corner[m][p.c[k]];
  for (int k = 0; k < 12; ++k) p.e[k] = t.edge[m][p.e[k]];
}

// Rejects a list with a face repeated within a run on one axis, since it could be shorter, and
// puts the higher face first in a pair, so both orders end alike. On false, earlier pairs may
// already be swapped.
bool normalize(int n, uint8_t* mv) {
  int i = 0;
  while (i < n) {
    int j = i + 1;
    int ax = face_axis(mv[i] / 3);
    while (j < n && face_axis(mv[j] / 3) == ax) ++j;
    if (j - i > 2) return false;
    if (j - i == 2) {
      if (mv[i] / 3 == mv[i + 1] / 3) return false;
      if (mv[i] / 3 < mv[i + 1] / 3) {
        uint8_t x = mv[i];
        mv[i] = mv[i + 1];
        mv[i + 1] = x;
      }
    }
    i = j;
  }
  return true;
}

// Unlike sz, the last stage is not halved for parity: 124416 ranks against 62208 positions.
int rank_size(int s) {
  KQ7_ASSERT(0 <= s && s < 4);
  int size = 1;
  for (int i = sm.cn[s + 1]; i < sm.cn[s]; ++i) size *= 3 * (i + 1);
  for (int i = sm.en[s + 1]; i < sm.en[s]; ++i) size *= 2 * (i + 1);
  return size;
}

// Needs the earlier stages' pieces at home, so that slot k has only locations 0..k to choose from.
// The home state ranks last, at rank_size(s) - 1.
int rank_of(int s, const piece_state& p) {
  int r = 0;
  int taken[3];
  int nt = 0;
  for (int k = sm.cn[s] - 1; k >= sm.cn[s + 1]; --k) {
    int code = p.c[k], loc = code / 3, d = code;
    // Closes the gaps left by placed pieces: code 14 (location 4) with location 1 taken gives
    // digit 11.
    for (int u = 0; u < nt; ++u)
      if (taken[u] < loc) d -= 3;
    taken[nt++] = loc;
    int radix = 3 * (k + 1);
    KQ7_ASSERT(0 <= d && d < radix);
    r = r * radix + d;
  }
  nt = 0;
  for (int k = sm.en[s] - 1; k >= sm.en[s + 1]; --k) {
    int code = p.e[k], loc = code / 2, d = code;
    for (int u = 0; u < nt; ++u)
      if (taken[u] < loc) d -= 2;
    taken[nt++] = loc;
    int radix = 2 * (k + 1);
    KQ7_ASSERT(0 <= d && d < radix);
    r = r * radix + d;
  }
  return r;
}

piece_state position_solved_by(int n, const uint8_t* mv) {
  piece_state p = home_state();
  // Undoes the list from its end, so playing mv forwards leads back home; n = 0 gives the home
  // state.
  for (int k = n - 1; k >= 0; --k) apply(p, inverse_move(mv[k]));
  return p;
}

}  // namespace kq7t
