// The eight symmetries that keep face 0 in place, acting on the join key of
// stage 3 (the codes of the first two layers' pieces), and the choice of one
// key of every orbit.
#include "cube/check.h"
#include "solver/solve_map.h"
#include "tables/search_parts.h"

namespace kq7t {

namespace {

// The slot (4 .. 11 for edges, 4 .. 7 for corners) whose faces are the
// images of the faces of `slot` under symmetry k.
int image_slot(int k, int slot, bool corner) {
  auto faces = [&](int s, bool mapped) {
    int fs[3] = {corner ? sm.cp0[s] : sm.ep0[s], corner ? sm.cp1[s] : sm.ep1[s], corner ? sm.cp2[s] : -1};
    int bits = 0;
    for (int f : fs)
      if (f >= 0) bits |= 1 << (mapped ? sym_move(k, 3 * f) / 3 : f);
    return bits;
  };
  int want = faces(slot, true);
  for (int s = 4; s < (corner ? 8 : 12); ++s)
    if (faces(s, false) == want) return s;
  KQ7_ASSERT(false && "a symmetry keeps the first two layers");
  return -1;
}

// A move list that brings the piece of `home` to every code: breadth-first
// over the codes of one piece.
void paths_from(const uint8_t (&table)[n_moves][24], int home, int (&from)[n_codes], int (&by)[n_codes]) {
  for (int x = 0; x < n_codes; ++x) from[x] = -1;
  from[home] = home;
  int queue[n_codes], head = 0, tail = 0;
  queue[tail++] = home;
  while (head < tail) {
    int x = queue[head++];
    for (int m = 0; m < n_moves; ++m) {
      int y = table[m][x];
      if (from[y] >= 0) continue;
      from[y] = x;
      by[y] = m;
      queue[tail++] = y;
    }
  }
}

// The code that the piece of slot `img` takes after the images under k of
// the moves that bring the piece of its own slot from home to code x.
int image_code(int k, int x, int home, int img, bool corner, const int (&from)[n_codes], const int (&by)[n_codes]) {
  int path[n_codes], n = 0;
  for (int y = x; y != home; y = from[y]) path[n++] = by[y];
  piece_state p = home_state();
  while (n > 0) apply(p, sym_move(k, path[--n]));
  return corner ? p.c[img] : p.e[img];
}

}  // namespace

key_canon::key_canon() : info_(n_codes * n_codes * n_codes * n_codes) {
  const piece_moves& t = moves();
  int from[n_codes], by[n_codes];
  for (int i = 0; i < 4; ++i) {
    paths_from(t.corner, 3 * (7 - i) + 2, from, by);
    for (int k = 0; k < n_syms; ++k) {
      int img = image_slot(k, 7 - i, true);
      cp_[k][i] = static_cast<uint8_t>(7 - img);
      for (int x = 0; x < n_codes; ++x)
        cc_[k][i][x] = static_cast<uint8_t>(image_code(k, x, 3 * (7 - i) + 2, img, true, from, by));
    }
  }
  for (int i = 0; i < 8; ++i) {
    paths_from(t.edge, 2 * (11 - i) + 1, from, by);
    for (int k = 0; k < n_syms; ++k) {
      int img = image_slot(k, 11 - i, false);
      ep_[k][i] = static_cast<uint8_t>(11 - img);
      for (int x = 0; x < n_codes; ++x)
        ec_[k][i][x] = static_cast<uint8_t>(image_code(k, x, 2 * (11 - i) + 1, img, false, from, by));
    }
  }
  check_images();
  build_mask();
}

// The tables must give the codes that the image of any move list leaves:
// checked on a fixed set of long pseudo-random lists.
void key_canon::check_images() const {
  uint32_t seed = 12345;
  for (int run = 0; run < 64; ++run) {
    uint8_t mv[24];
    for (uint8_t& m : mv) {
      seed = seed * 1103515245u + 12345u;
      m = static_cast<uint8_t>((seed >> 16) % n_moves);
    }
    piece_state p = home_state();
    for (uint8_t m : mv) apply(p, m);
    uint8_t c[4], e[8];
    for (int i = 0; i < 4; ++i) c[i] = p.c[7 - i];
    for (int i = 0; i < 8; ++i) e[i] = p.e[11 - i];
    for (int k = 0; k < n_syms; ++k) {
      piece_state q = home_state();
      for (uint8_t m : mv) apply(q, sym_move(k, m));
      uint8_t c2[4], e2[8];
      image(k, c, e, c2, e2);
      for (int i = 0; i < 4; ++i) KQ7_ASSERT(q.c[7 - i] == c2[i]);
      for (int i = 0; i < 8; ++i) KQ7_ASSERT(q.e[11 - i] == e2[i]);
    }
  }
}

// For every arrangement of the four corners: the symmetries whose image of
// it comes first in a scrambled order of the arrangements. Scrambled so that
// the canonical keys spread over the partitions by the corner of slot 7;
// the multiplier is odd, so distinct arrangements never tie.
void key_canon::build_mask() {
  for (int raw = 0; raw < static_cast<int>(info_.size()); ++raw) {
    uint8_t c[4] = {static_cast<uint8_t>(raw / (n_codes * n_codes * n_codes)),
                    static_cast<uint8_t>(raw / (n_codes * n_codes) % n_codes),
                    static_cast<uint8_t>(raw / n_codes % n_codes), static_cast<uint8_t>(raw % n_codes)};
    uint32_t order[n_syms], least = ~0u;
    for (int k = 0; k < n_syms; ++k) {
      uint8_t c2[4];
      for (int i = 0; i < 4; ++i) c2[cp_[k][i]] = cc_[k][i][c[i]];
      order[k] = (corner_raw(c2) * 0x9E3779B1u) & ((1u << 19) - 1);
      least = std::min(least, order[k]);
    }
    uint8_t bits = 0;
    for (int k = 0; k < n_syms; ++k)
      if (order[k] == least) bits = static_cast<uint8_t>(bits | 1 << k);
    info_[raw] = static_cast<uint32_t>(bits) << 24;
  }
  const piece_moves& t = moves();
  for (int raw = 0; raw < static_cast<int>(info_.size()); ++raw) {
    int x[4] = {raw / (n_codes * n_codes * n_codes), raw / (n_codes * n_codes) % n_codes, raw / n_codes % n_codes,
                raw % n_codes};
    uint32_t bits = 0;
    for (int m = 0; m < n_moves; ++m) {
      uint8_t c[4];
      for (int i = 0; i < 4; ++i) c[i] = t.corner[m][x[i]];
      uint8_t mask = corner_mask(c);
      if (mask & 1) bits |= 1u << m;
      if ((mask & 1) && mask != 1) bits |= 1u << n_moves;
    }
    info_[raw] |= bits;
  }
}

void key_canon::image(int k, const uint8_t* c, const uint8_t* e, uint8_t* c2, uint8_t* e2) const {
  for (int i = 0; i < 4; ++i) c2[cp_[k][i]] = cc_[k][i][c[i]];
  for (int i = 0; i < 8; ++i) e2[ep_[k][i]] = ec_[k][i][e[i]];
}

bool key_canon::edges_least(uint8_t mask, const uint8_t* e) const {
  for (int k = 1; k < n_syms; ++k) {
    if (!(mask >> k & 1)) continue;
    uint8_t e2[8];
    for (int i = 0; i < 8; ++i) e2[ep_[k][i]] = ec_[k][i][e[i]];
    if (std::lexicographical_compare(e2, e2 + 8, e, e + 8)) return false;
  }
  return true;
}

const key_canon& key_canon::get() {
  static const key_canon k;
  return k;
}

}  // namespace kq7t
