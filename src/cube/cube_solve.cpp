// The stage solve: the four stages of the plan under one orientation, each
// one index, one table record, its moves appended (merging) and applied.
//
// This is the inner step of the search (24 calls per pre-move sequence), so it
// avoids what a plain transcription repeats. The pieces are located once per
// call, not once per stage, and then followed through the stage moves by small
// code tables; the stickers are turned as one 64-bit word per face. Every
// result (return value, move list, stickers) is that of the plain form: scan
// the stickers into a cube_idx per stage, decode with mtab, turn with rot.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cube/check.h"
#include "cube/cube.h"
#include "cube/cube_map.h"
#include "cube/remap.h"
#include "solver/mtab.h"
#include "solver/solve_map.h"

namespace {

static_assert(std::endian::native == std::endian::little, "a face word holds sticker p in byte p");

// Marks a value pair that no piece shows; digits built from it fail their check.
constexpr unsigned char no_piece = 99;

// One orientation: the sticker offsets (8 * face + position) of every plan
// slot, the value pair (6 * first + second) that names every plan piece, and
// the real face of every plan face.
struct orient_tab {
  bool ok;
  unsigned char cpos[8][3];
  unsigned char epos[12][2];
  unsigned char ckey[8];
  unsigned char ekey[12];
  unsigned char face[6];
};

// A turn of one face in word operations: the own word rotates, and the strip
// of neighbour k (three bytes of its word) moves to neighbour to[k].
struct turn_tab {
  unsigned char own;
  unsigned char own_rot;
  unsigned char nb[4];
  unsigned char to[4];
  unsigned char rot[4];
  uint64_t mask[4];
};

// Moves are numbered 3 * face + t, t = 0, 1, 2 for turns 1, 2, -1: the
// numbering of a record's first byte.
struct solve_tabs {
  orient_tab o[6][6];  // as cm.rm: filled for neighbouring faces
  turn_tab turn[18];
  // Location code of a piece after a move; codes outside 0..23 stay no_piece.
  unsigned char cmove[18][no_piece + 1];
  unsigned char emove[18][no_piece + 1];
};

constexpr int turn_of[3] = {1, 2, -1};

void fill_orient(orient_tab& o, const remap& r) {
  for (int x = 0; x < 6; ++x) o.face[x] = static_cast<unsigned char>(r.fmap(x));
  for (int i = 0; i < KQ7_CORNERS; ++i) {
    const int f[3] = {r.fmap(sm.cp0[i]), r.fmap(sm.cp1[i]), r.fmap(sm.cp2[i])};
    for (int u = 0; u < 3; ++u)
      o.cpos[i][u] = static_cast<unsigned char>(8 * f[u] + cm.corner(f[u], f[(u + 1) % 3]));
    o.ckey[i] = static_cast<unsigned char>(6 * f[0] + f[1]);
  }
  for (int i = 0; i < KQ7_EDGES; ++i) {
    const int f0 = r.fmap(sm.ep0[i]), f1 = r.fmap(sm.ep1[i]);
    o.epos[i][0] = static_cast<unsigned char>(8 * f0 + cm.edge(f0, f1));
    o.epos[i][1] = static_cast<unsigned char>(8 * f1 + cm.edge(f1, f0));
    o.ekey[i] = static_cast<unsigned char>(6 * f0 + f1);
  }
  o.ok = true;
}

void fill_turn(turn_tab& t, int f, int quarters) {
  t.own = static_cast<unsigned char>(f);
  t.own_rot = static_cast<unsigned char>(16 * quarters);  // position p goes to p + 2 per quarter
  int e[4];
  for (int k = 0; k < 4; ++k) {
    const int d = cm.dir(f, k);
    // The strip: positions e, e + 1, e + 2 (mod 8) of d, the last its corner_pos of f.
    e[k] = (cm.corner(d, f) + 6) & 7;
    t.nb[k] = static_cast<unsigned char>(d);
    t.mask[k] = std::rotl(uint64_t{0xffffff}, 8 * e[k]);
  }
  for (int k = 0; k < 4; ++k) {
    const int j = (k + quarters) & 3;
    t.to[k] = static_cast<unsigned char>(j);
    t.rot[k] = static_cast<unsigned char>(8 * ((e[j] - e[k]) & 7));
  }
}

// Where each sticker goes under a move of the identity orientation, read off
// cube::rot on a cube whose stickers are numbered.
void sticker_targets(int m, int* where) {
  cube lab;
  for (int q = 0; q < 48; ++q) lab.sticker[q / 8][q % 8] = static_cast<unsigned char>(q);
  lab.rot(m / 3, turn_of[m % 3]);
  for (int q = 0; q < 48; ++q) where[lab.sticker[q / 8][q % 8]] = q;
}

void fill_code_moves(solve_tabs& t) {
  orient_tab id;
  fill_orient(id, cm.get_remap(0, 1));
  // Slot and sticker index of every corner and edge sticker offset.
  int cslot[48], cidx[48], eslot[48], eidx[48];
  for (int i = 0; i < KQ7_CORNERS; ++i)
    for (int u = 0; u < 3; ++u) {
      cslot[id.cpos[i][u]] = i;
      cidx[id.cpos[i][u]] = u;
    }
  for (int i = 0; i < KQ7_EDGES; ++i)
    for (int u = 0; u < 2; ++u) {
      eslot[id.epos[i][u]] = i;
      eidx[id.epos[i][u]] = u;
    }
  for (int m = 0; m < 18; ++m) {
    int where[48];
    sticker_targets(m, where);
    for (int c = 0; c <= no_piece; ++c) t.cmove[m][c] = t.emove[m][c] = no_piece;
    // Corner code 3 * slot + o: the piece's first value lies on sticker 2 - o.
    for (int c = 0; c < 24; ++c) {
      const int q = where[id.cpos[c / 3][2 - c % 3]];
      t.cmove[m][c] = static_cast<unsigned char>(3 * cslot[q] + 2 - cidx[q]);
    }
    // Edge code 2 * slot + o: the first value lies on sticker 1 - o.
    for (int c = 0; c < 24; ++c) {
      const int q = where[id.epos[c / 2][1 - c % 2]];
      t.emove[m][c] = static_cast<unsigned char>(2 * eslot[q] + 1 - eidx[q]);
    }
  }
}

solve_tabs build_tabs() {
  solve_tabs t;
  for (int f0 = 0; f0 < 6; ++f0)
    for (int f1 = 0; f1 < 6; ++f1) {
      t.o[f0][f1].ok = false;
      if (cm.adjacent(f0, f1)) fill_orient(t.o[f0][f1], cm.get_remap(f0, f1));
    }
  for (int m = 0; m < 18; ++m) fill_turn(t.turn[m], m / 3, m % 3 == 2 ? 3 : m % 3 + 1);
  fill_code_moves(t);
  return t;
}

// Built at first use, after the geometry and the plan exist.
const solve_tabs& tabs() {
  static const solve_tabs t = build_tabs();
  return t;
}

void turn_words(uint64_t* w, const turn_tab& t) {
  w[t.own] = std::rotl(w[t.own], t.own_rot);
  uint64_t strip[4];
  for (int k = 0; k < 4; ++k) {
    strip[k] = w[t.nb[k]] & t.mask[k];
    w[t.nb[k]] &= ~t.mask[k];
  }
  for (int k = 0; k < 4; ++k) w[t.nb[t.to[k]]] |= std::rotl(strip[k], t.rot[k]);
}

// The stage index from the location codes of the plan pieces: each digit
// counts the free locations below the piece (3 orientations per corner
// location, 2 per edge location), the first piece the most significant.
int stage_index(int s, const unsigned char* pc, const unsigned char* pe) {
  int idx = 0;
  const int chi = sm.cn[s];
  const int cn = chi - sm.cn[s + 1];
  KQ7_ASSERT(0 <= cn && cn <= 3);
  int ctaken[3];
  for (int j = 0; j < cn; ++j) {
    const int cm = 3 * (chi - j);
    int ii = pc[chi - 1 - j];
    for (int u = 0; u < j; ++u)
      if (ctaken[u] < ii) ii -= 3;
    KQ7_ASSERT(0 <= ii && ii < cm);
    ctaken[j] = ii;
    idx = idx * cm + ii;
  }
  const int ehi = sm.en[s];
  const int en = ehi - sm.en[s + 1];
  KQ7_ASSERT(0 <= en && en <= 3);
  int etaken[3];
  for (int j = 0; j < en; ++j) {
    const int em = 2 * (ehi - j);
    int ii = pe[ehi - 1 - j];
    for (int u = 0; u < j; ++u)
      if (etaken[u] < ii) ii -= 2;
    KQ7_ASSERT(0 <= ii && ii < em);
    etaken[j] = ii;
    idx = idx * em + ii;
  }
  // In the last stage the location of the last edge (bit 1) follows from parity.
  if (s == 3) idx = (idx & 1) | ((idx >> 2) << 1);
  const int sz = sm.sz[s];
  const int ind = sz - 1 - idx;
  KQ7_ASSERT(0 <= ind && ind < sz);
  return ind;
}

// Decodes the record of index i of stage s into plan moves 3 * face + t.
// 17 entries: the most a record of the largest size holds, so no table
// content can overrun them.
int decode_record(int s, int i, unsigned char (&mv)[17]) {
  const mtab& tab = mt[s];
  const int sz = tab.sz;
  KQ7_ASSERT(0 <= i && i < sz);
  const unsigned char* data = tab.data;
  KQ7_ASSERT(data != NULL);
  const int rs = tab.rs;
  KQ7_ASSERT(2 * rs - 1 <= 17);
  const unsigned char* rec = data + rs * (i - 1);
  const int b = rec[0];
  if (b == 255) KQ7_ASSERT(false);  // the tables hold no empty record
  int f = b / 3;
  KQ7_ASSERT(KQ7_FACE_OK(f));
  mv[0] = static_cast<unsigned char>(b);
  int n = 1;
  while (n < 2 * rs - 1) {
    const int byte = rec[(n + 1) / 2];
    const int v = (n & 1) ? (byte & 15) : (byte >> 4);
    if (v == 15) break;
    // Five face choices: the previous move's face is skipped.
    const int g = v / 3;
    f = g >= f ? g + 1 : g;
    mv[n] = static_cast<unsigned char>(3 * f + v % 3);
    ++n;
  }
  return n;
}

}  // namespace

bool cube::solve(remap& r, int limit, int s) {
  if (s > 3) return true;
  KQ7_ASSERT(0 <= s && s < 4);
  const solve_tabs& T = tabs();

  // The search passes cm's own orientations; a remap made elsewhere gets its
  // table built here.
  const orient_tab* o;
  orient_tab own;
  const uintptr_t at = reinterpret_cast<uintptr_t>(&r);
  const uintptr_t rm0 = reinterpret_cast<uintptr_t>(&cm.rm[0][0]);
  if (at >= rm0 && at < rm0 + sizeof cm.rm && (at - rm0) % sizeof(remap) == 0 &&
      (&T.o[0][0])[(at - rm0) / sizeof(remap)].ok) {
    o = &T.o[0][0] + (at - rm0) / sizeof(remap);
  } else {
    fill_orient(own, r);
    o = &own;
  }

  // Locate every piece once: the location code of the piece showing a then b.
  const unsigned char* st = &sticker[0][0];
  unsigned char cc[36], ec[36];
  std::memset(cc, no_piece, sizeof cc);
  std::memset(ec, no_piece, sizeof ec);
  for (int i = 0; i < KQ7_CORNERS; ++i) {
    const int a = st[o->cpos[i][0]], b = st[o->cpos[i][1]], c = st[o->cpos[i][2]];
    cc[6 * a + b] = static_cast<unsigned char>(3 * i + 2);
    cc[6 * b + c] = static_cast<unsigned char>(3 * i + 1);
    cc[6 * c + a] = static_cast<unsigned char>(3 * i);
  }
  for (int i = 0; i < KQ7_EDGES; ++i) {
    const int a = st[o->epos[i][0]], b = st[o->epos[i][1]];
    ec[6 * a + b] = static_cast<unsigned char>(2 * i + 1);
    ec[6 * b + a] = static_cast<unsigned char>(2 * i);
  }
  // Codes of the plan pieces (slot 0 belongs to no stage).
  unsigned char pc[KQ7_CORNERS], pe[KQ7_EDGES];
  for (int k = 1; k < KQ7_CORNERS; ++k) pc[k] = cc[o->ckey[k]];
  for (int k = 1; k < KQ7_EDGES; ++k) pe[k] = ec[o->ekey[k]];

  uint64_t w[6];
  std::memcpy(w, sticker, sizeof w);
  bool ok = true;
  for (; s < 4; ++s) {
    const int ind = stage_index(s, pc, pe);
    if (ind == 0) continue;  // stage already home: nothing appended, no limit test

    unsigned char mv[17];
    const int n = decode_record(s, ind, mv);
    // Plan faces to real faces; a turn keeps its sense under a whole-cube rotation.
    for (int k = 0; k < n; ++k) add_move(o->face[mv[k] / 3], turn_of[mv[k] % 3]);
    if (mv_n > limit) {
      ok = false;
      break;
    }
    if (s == 3) break;  // the last stage's moves are recorded, never applied

    // Turn the stickers and follow the pieces of the later stages, which lie
    // in the slots below those of stage s + 1 and up.
    const int ncl = sm.cn[s + 1], nel = sm.en[s + 1];
    for (int k = 0; k < n; ++k) {
      const int m = mv[k];
      turn_words(w, T.turn[3 * o->face[m / 3] + m % 3]);
      for (int j = 1; j < ncl; ++j) pc[j] = T.cmove[m][pc[j]];
      for (int j = 1; j < nel; ++j) pe[j] = T.emove[m][pe[j]];
    }
  }
  std::memcpy(sticker, w, sizeof w);
  return ok;
}
