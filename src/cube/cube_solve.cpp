// The stage solve: the four stages of the plan under one orientation, each
// one index, one table record, its moves appended (merging) and applied.
//
// This is the inner step of the search (24 calls per pre-move sequence), so it
// avoids what a plain transcription repeats: the sticker offsets of every
// slot under every orientation are computed once, each stage scans only the
// slots its pieces can be in (one function per stage, unrolled for its slot
// counts), the stickers are turned as one 64-bit word per face by code
// generated for each of the 18 moves, records are decoded through a next-move
// table, and moves are appended without the checked accessors of the
// geometry. Every result (return value, move list, stickers) is that of
// the plain form: a cube_idx per stage, mtab's decoder, add_move and rot.
//
// The search's own step, solve_pieces (cube_pieces.h), shares these tables
// and works on the path cube's pieces instead of stickers: its return value
// is that of the sticker form, and so is its move list within the limit (a
// record that takes the list past the limit may be left unread).
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "cube/check.h"
#include "cube/cube.h"
#include "cube/cube_map.h"
#include "cube/cube_pieces.h"
#include "cube/remap.h"
#include "solver/index_digits.h"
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
  const remap* from;  // the orientation it was made for; null for an unfilled one
  unsigned char cpos[8][3];
  unsigned char epos[12][2];
  unsigned char ckey[8];
  unsigned char ekey[12];
  unsigned char face[6];
  unsigned char rmove[18];  // real move of each plan move
  unsigned char rface[18];  // its face
  unsigned char raxis[18];  // the lower face of that face's axis
};

// The face turns below are generated at compile time from face_rings, the
// ring table that cm is built from.

// Ring index of face f in the ring of its neighbour d.
constexpr int ring_index(int d, int f) {
  for (int j = 0; j < 4; ++j)
    if (face_rings[d][j] == f) return j;
  return -1;
}

// Turn of move M (face M / 3, M % 3 + 1 quarter turns, 3 for turn -1) on the
// six face words: the face's own word rotates by two stickers per quarter;
// the strip of ring neighbour k (its stickers 2j, 2j + 1, 2j + 2 mod 8, j the
// ring index of the face in the neighbour's ring) moves to neighbour k + q.
template <int M>
void turn_move(uint64_t* w) {
  constexpr int f = M / 3;
  constexpr int q = M % 3 == 2 ? 3 : M % 3 + 1;
  constexpr int nb[4] = {face_rings[f][0], face_rings[f][1], face_rings[f][2], face_rings[f][3]};
  constexpr int e[4] = {2 * ring_index(nb[0], f), 2 * ring_index(nb[1], f), 2 * ring_index(nb[2], f),
                        2 * ring_index(nb[3], f)};
  constexpr uint64_t mask[4] = {std::rotl(uint64_t{0xffffff}, 8 * e[0]), std::rotl(uint64_t{0xffffff}, 8 * e[1]),
                                std::rotl(uint64_t{0xffffff}, 8 * e[2]), std::rotl(uint64_t{0xffffff}, 8 * e[3])};
  w[f] = std::rotl(w[f], 16 * q);
  const uint64_t s0 = w[nb[0]], s1 = w[nb[1]], s2 = w[nb[2]], s3 = w[nb[3]];
  constexpr int t0 = q & 3, t1 = (1 + q) & 3, t2 = (2 + q) & 3, t3 = (3 + q) & 3;
  // Merged as x ^ ((x ^ y) & mask): one and (or shift pair) per 32-bit half.
  w[nb[t0]] ^= (w[nb[t0]] ^ std::rotl(s0, 8 * ((e[t0] - e[0]) & 7))) & mask[t0];
  w[nb[t1]] ^= (w[nb[t1]] ^ std::rotl(s1, 8 * ((e[t1] - e[1]) & 7))) & mask[t1];
  w[nb[t2]] ^= (w[nb[t2]] ^ std::rotl(s2, 8 * ((e[t2] - e[2]) & 7))) & mask[t2];
  w[nb[t3]] ^= (w[nb[t3]] ^ std::rotl(s3, 8 * ((e[t3] - e[3]) & 7))) & mask[t3];
}

using turn_fn = void (*)(uint64_t*);

// The piece form under one orientation (see cube_pieces.h): plan slot k
// (corners 0 to 7, edges 8 + slot) holds piece j of the pieces' frame, whose
// colour d is the slot's first plan colour, and its plan location code is
// loc[place[sel[k]]], sel[k] = 3 * j + d: the pieces' place table gives where
// that colour lies in the frame, and loc the plan code of that place
// (corners 0 to 23, edges 24 + code).
struct piece_orient {
  bool used;  // made for an orientation (f0 and f1 neighbours)
  unsigned char sel[20];
  unsigned char rface[18];  // as in orient_tab
  unsigned char raxis[18];
  signed char turn[18];  // the turn of each move, 1, 2 or -1
  unsigned char loc[48];
};

template <int... M>
constexpr std::array<turn_fn, sizeof...(M)> make_turns(std::integer_sequence<int, M...>) {
  return {turn_move<M>...};
}

// By move number 3 * face + t.
constexpr std::array<turn_fn, 18> turns = make_turns(std::make_integer_sequence<int, 18>{});

// Moves are numbered 3 * face + t, t = 0, 1, 2 for turns 1, 2, -1: the
// numbering of a record's first byte. The small tables come first, within
// the offsets (up to 255) that an ARM byte load reaches from the base.
struct solve_tabs {
  unsigned char axis[6];  // the lower face of the opposite pair
  signed char turn_of[18];
  // The move that a 4-bit record code v gives after move p (end for v = 15):
  // its face is v / 3, counted among the five faces other than p's.
  unsigned char next[18][16];
  orient_tab o[36];  // o[6 * f0 + f1] for cm.rm[f0][f1]: filled for neighbouring faces
  // Plan move m on a plan location code: corners 0 to 23, edges 24 + code.
  // The same for every orientation, which is a rotation of the whole cube.
  // Rows of 64 (16 unused): a row's address is one shift from the move.
  unsigned char pmove[18][64];
  piece_orient po[36];  // as o
  // A frame location code 3 * slot + p (edges 24 + 2 * slot + p, p the
  // sticker of colour 0) to the code of the piece's colour d: tables d = 0
  // to 2 for corners, 3 + d for edges.
  unsigned char turned[5 * 24];
  // The pieces' frame: colour u of piece j (corners; edges 8 + edge), and
  // the piece and colour number (4 * j + d) that shows a value pair (a, b)
  // as colours d and d + 1, 255 for none.
  unsigned char pcol[20][3];
  unsigned char cpair[36];
  unsigned char epair[36];
  // Real move 3 * face + t on the frame's location codes (corners 0 to 23,
  // edges 24 + code): where a colour on that location goes.
  unsigned char fmove[18][48];
};

constexpr unsigned char end_of_record = 255;

constexpr int turn_of[3] = {1, 2, -1};

// The plan's slot counts (sm.cn, sm.en: stage s scans the slots below
// cn[s] and en[s] and owns those from cn[s + 1] and en[s + 1]), fixed here so
// that each stage's scan and index are unrolled for its own counts; the
// tables are checked against sm when they are built.
constexpr int plan_cn[5] = {8, 7, 6, 4, 1};
constexpr int plan_en[5] = {12, 9, 6, 4, 1};

// The number of positions of stage s (its index range) for those counts:
// each corner digit 3 * (free slots), each edge digit 2 * (free slots), the
// last stage's last edge fixed by the parity. Checked against sm.sz too.
constexpr int plan_size(int s) {
  int n = 1;
  for (int k = plan_cn[s + 1]; k < plan_cn[s]; ++k) n *= 3 * (k + 1);
  for (int k = plan_en[s + 1]; k < plan_en[s]; ++k) n *= 2 * (k + 1);
  return s == 3 ? n / 2 : n;
}

// The record sizes of the tables' format (mtb), as constants for the piece
// form; checked against mtb when the tables are built, and against the bound
// tables when pieces are made.
constexpr int record_bytes[4] = {5, 5, 7, 9};

void fill_orient(orient_tab& o, const remap& r) {
  for (int x = 0; x < 6; ++x) o.face[x] = static_cast<unsigned char>(r.fmap(x));
  for (int m = 0; m < 18; ++m) {
    o.rface[m] = o.face[m / 3];
    o.raxis[m] = o.rface[m];
    for (int g = 0; g < o.rface[m]; ++g)
      if (!cm.adjacent(o.rface[m], g)) o.raxis[m] = static_cast<unsigned char>(g);
    o.rmove[m] = static_cast<unsigned char>(3 * o.face[m / 3] + m % 3);
  }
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
  o.from = &r;
}

// The frame of the piece form: the search's first orientation.
constexpr int piece_frame = 6 * 0 + 3;

// Location and sticker (3 * slot + u, edges 2 * slot + u) of sticker offset y
// under orientation o.
int corner_at(const orient_tab& o, int y) {
  for (int i = 0; i < KQ7_CORNERS; ++i)
    for (int u = 0; u < 3; ++u)
      if (o.cpos[i][u] == y) return 3 * i + u;
  KQ7_ASSERT(false);
  return -1;
}
int edge_at(const orient_tab& o, int y) {
  for (int i = 0; i < KQ7_EDGES; ++i)
    for (int u = 0; u < 2; ++u)
      if (o.epos[i][u] == y) return 2 * i + u;
  KQ7_ASSERT(false);
  return -1;
}

// Where real move rm (3 * face + t) takes each sticker offset y: to[y].
void sticker_moves(int rm, unsigned char* to) {
  uint64_t w[6];
  unsigned char lab[48];
  for (int y = 0; y < 48; ++y) lab[y] = static_cast<unsigned char>(y);
  std::memcpy(w, lab, sizeof w);
  turns[rm](w);
  std::memcpy(lab, w, sizeof w);
  for (int y = 0; y < 48; ++y) to[lab[y]] = static_cast<unsigned char>(y);
}

// Moves on the frame's location codes: where every labelled sticker goes; a
// piece whose first colour is on sticker u of location i goes where that
// sticker goes.
void fill_piece_moves(solve_tabs& t, const orient_tab& z) {
  for (int m = 0; m < 18; ++m) {
    unsigned char to[48];
    sticker_moves(z.rmove[m], to);
    for (int i = 0; i < KQ7_CORNERS; ++i)
      for (int u = 0; u < 3; ++u) {
        const int a = corner_at(z, to[z.cpos[i][u]]);
        t.pmove[m][3 * i + 2 - u] = static_cast<unsigned char>(3 * (a / 3) + 2 - a % 3);
      }
    for (int i = 0; i < KQ7_EDGES; ++i)
      for (int u = 0; u < 2; ++u) {
        const int a = edge_at(z, to[z.epos[i][u]]);
        t.pmove[m][24 + 2 * i + 1 - u] = static_cast<unsigned char>(24 + 2 * (a / 2) + 1 - a % 2);
      }
  }
}

// Real moves on the frame's location codes, from where each sticker goes.
void fill_frame_moves(solve_tabs& t, const orient_tab& z) {
  for (int m = 0; m < 18; ++m) {
    unsigned char to[48];
    sticker_moves(m, to);
    for (int i = 0; i < KQ7_CORNERS; ++i)
      for (int u = 0; u < 3; ++u) t.fmove[m][3 * i + u] = static_cast<unsigned char>(corner_at(z, to[z.cpos[i][u]]));
    for (int i = 0; i < KQ7_EDGES; ++i)
      for (int u = 0; u < 2; ++u)
        t.fmove[m][24 + 2 * i + u] = static_cast<unsigned char>(24 + edge_at(z, to[z.epos[i][u]]));
  }
}

// The pieces' colours in the frame, the pairs that name them, and where
// colour d of a piece lies.
void fill_piece_colours(solve_tabs& t, const orient_tab& z) {
  for (int v = 0; v < 36; ++v) t.cpair[v] = t.epair[v] = 255;
  for (int j = 0; j < KQ7_CORNERS; ++j) {
    const int g[3] = {z.face[sm.cp0[j]], z.face[sm.cp1[j]], z.face[sm.cp2[j]]};
    for (int d = 0; d < 3; ++d) {
      t.pcol[j][d] = static_cast<unsigned char>(g[d]);
      t.cpair[6 * g[d] + g[(d + 1) % 3]] = static_cast<unsigned char>(4 * j + d);
    }
  }
  for (int j = 0; j < KQ7_EDGES; ++j) {
    const int g[2] = {z.face[sm.ep0[j]], z.face[sm.ep1[j]]};
    for (int d = 0; d < 2; ++d) {
      t.pcol[8 + j][d] = static_cast<unsigned char>(g[d]);
      t.epair[6 * g[d] + g[1 - d]] = static_cast<unsigned char>(4 * j + d);
    }
    t.pcol[8 + j][2] = 255;
  }
  // Colour d of a piece whose colour 0 lies on sticker p lies on sticker p + d.
  for (int d = 0; d < 3; ++d)
    for (int i = 0; i < KQ7_CORNERS; ++i)
      for (int p = 0; p < 3; ++p) t.turned[24 * d + 3 * i + p] = static_cast<unsigned char>(3 * i + (p + d) % 3);
  for (int d = 0; d < 2; ++d)
    for (int i = 0; i < KQ7_EDGES; ++i)
      for (int p = 0; p < 2; ++p)
        t.turned[24 * (3 + d) + 2 * i + p] = static_cast<unsigned char>(24 + 2 * i + (p + d) % 2);
}

// Per orientation: the moves as the orientation names them, the plan code of
// every frame location, and the frame piece of every plan slot.
void fill_piece_orients(solve_tabs& t, const orient_tab& z) {
  for (int at = 0; at < 36; ++at) {
    const orient_tab& o = t.o[at];
    t.po[at].used = false;
    if (o.from == nullptr) continue;
    piece_orient& po = t.po[at];
    po.used = true;
    for (int m = 0; m < 18; ++m) {
      po.rface[m] = o.rface[m];
      po.raxis[m] = o.raxis[m];
      po.turn[m] = t.turn_of[m];
    }
    // The plan code of a piece whose first plan colour lies on sticker q of
    // the frame's location i.
    for (int i = 0; i < KQ7_CORNERS; ++i)
      for (int q = 0; q < 3; ++q) {
        const int a = corner_at(o, z.cpos[i][q]);
        po.loc[3 * i + q] = static_cast<unsigned char>(3 * (a / 3) + 2 - a % 3);
      }
    for (int i = 0; i < KQ7_EDGES; ++i)
      for (int q = 0; q < 2; ++q) {
        const int a = edge_at(o, z.epos[i][q]);
        po.loc[24 + 2 * i + q] = static_cast<unsigned char>(24 + 2 * (a / 2) + 1 - a % 2);
      }
    // The piece of each plan slot: its first two plan colours are colours d
    // and d + 1 of a piece of the frame.
    for (int k = 0; k < KQ7_CORNERS; ++k) {
      const int v = t.cpair[6 * o.face[sm.cp0[k]] + o.face[sm.cp1[k]]];
      KQ7_ASSERT(v != 255);
      po.sel[k] = static_cast<unsigned char>(3 * (v / 4) + v % 4);
    }
    for (int k = 0; k < KQ7_EDGES; ++k) {
      const int v = t.epair[6 * o.face[sm.ep0[k]] + o.face[sm.ep1[k]]];
      KQ7_ASSERT(v != 255);
      po.sel[8 + k] = static_cast<unsigned char>(24 + 2 * (v / 4) + v % 4);
    }
  }
}

void fill_pieces(solve_tabs& t) {
  const orient_tab& z = t.o[piece_frame];
  KQ7_ASSERT(z.from == &cm.get_remap(0, cm.dir(0, 0)));
  fill_piece_moves(t, z);
  fill_frame_moves(t, z);
  fill_piece_colours(t, z);
  fill_piece_orients(t, z);
}

solve_tabs build_tabs() {
  solve_tabs t;
  for (int f0 = 0; f0 < 6; ++f0)
    for (int f1 = 0; f1 < 6; ++f1) {
      t.o[6 * f0 + f1].from = nullptr;
      if (cm.adjacent(f0, f1)) fill_orient(t.o[6 * f0 + f1], cm.get_remap(f0, f1));
    }
  // The stages are unrolled for the slot counts above: they must be sm's.
  for (int s = 0; s < 5; ++s) KQ7_ASSERT(sm.cn[s] == plan_cn[s] && sm.en[s] == plan_en[s]);
  for (int s = 0; s < 4; ++s) KQ7_ASSERT(sm.sz[s] == plan_size(s) && mtb[s] == record_bytes[s]);
  for (int m = 0; m < 18; ++m) {
    t.turn_of[m] = static_cast<signed char>(turn_of[m % 3]);
    for (int v = 0; v < 16; ++v) {
      const int g = v / 3;
      const int f = g >= m / 3 ? g + 1 : g;
      t.next[m][v] = v == 15 ? end_of_record : static_cast<unsigned char>(3 * f + v % 3);
    }
  }
  for (int f = 0; f < 6; ++f) {
    t.axis[f] = static_cast<unsigned char>(f);
    for (int g = 0; g < f; ++g)
      if (!cm.adjacent(f, g)) t.axis[f] = static_cast<unsigned char>(g);
  }
  fill_pieces(t);
  return t;
}

// Built at first use, after the geometry and the plan exist.
const solve_tabs& tabs() {
  static const solve_tabs t = build_tabs();
  return t;
}

// The table of orientation r when r is one of cm's (the search passes
// those), looked up by the faces that play plan faces 0 and 1; else null.
// Whatever r holds, the index stays in the table and a table is r's only
// when it was made for r.
inline const orient_tab* find_orient(const solve_tabs& T, const remap& r) {
  const unsigned at = 6u * static_cast<unsigned>(r.fwd[0]) + static_cast<unsigned>(r.fwd[1]);
  if (at >= 36 || T.o[at].from != &r) return nullptr;
  return &T.o[at];
}

// The address of a stack array, opaque to the compiler. ARM has no
// sp + register + offset addressing: an array on the stack indexed by a
// computed value costs two extra adds per access unless its address is in a
// register of its own, which the compiler keeps only for an address it cannot
// fold into sp. Costs nothing on x86.
template <class T>
inline T* held(T* p) {
  asm("" : "+r"(p));
  return p;
}

// Location code (corner 3 * slot + o, edge 2 * slot + o) of the piece that
// shows value pair (a, b), in byte 6 * a + b of c (corners) and e (edges);
// no_piece where no scanned piece does.
struct pair_codes {
  uint32_t c[9];
  uint32_t e[9];

  // Written out store by store: as a loop it becomes a call to memset, which
  // costs ARM about 45 instructions per 36 bytes.
  template <std::size_t... I>
  void fill(std::index_sequence<I...>) {
    constexpr uint32_t v = no_piece * 0x01010101u;
    ((c[I] = v), ...);
    ((e[I] = v), ...);
  }
  void reset() { fill(std::make_index_sequence<9>{}); }
};

// Location codes of the pieces of stage S, the first piece at index 0 of pc
// and pe. With the earlier stages home they lie in the slots below the
// stage's highest ones, so only those are scanned; a piece not found there
// gets no_piece and fails its digit check, as it would in a full scan.
template <int S>
inline void locate(const unsigned char* st, const orient_tab& o, pair_codes& codes, unsigned char* pc,
                   unsigned char* pe) {
  constexpr int chi = plan_cn[S], clo = plan_cn[S + 1], ehi = plan_en[S], elo = plan_en[S + 1];
  codes.reset();
  unsigned char* const cc = held(reinterpret_cast<unsigned char*>(codes.c));
  unsigned char* const ec = held(reinterpret_cast<unsigned char*>(codes.e));
#pragma GCC unroll 8
  for (int i = 0; i < chi; ++i) {
    const int a = st[o.cpos[i][0]], b = st[o.cpos[i][1]], c = st[o.cpos[i][2]];
    cc[6 * a + b] = static_cast<unsigned char>(3 * i + 2);
    cc[6 * b + c] = static_cast<unsigned char>(3 * i + 1);
    cc[6 * c + a] = static_cast<unsigned char>(3 * i);
  }
#pragma GCC unroll 12
  for (int i = 0; i < ehi; ++i) {
    const int a = st[o.epos[i][0]], b = st[o.epos[i][1]];
    ec[6 * a + b] = static_cast<unsigned char>(2 * i + 1);
    ec[6 * b + a] = static_cast<unsigned char>(2 * i);
  }
#pragma GCC unroll 3
  for (int k = clo; k < chi; ++k) pc[k - clo] = cc[o.ckey[k]];
#pragma GCC unroll 3
  for (int k = elo; k < ehi; ++k) pe[k - elo] = ec[o.ekey[k]];
}

// Appends (f, r) to the list with merging, as cube::add_move does: a move on
// f further back merges when only moves on f's axis lie between. The list's
// last move is on f's axis (the caller appends every other move itself).
// Returns the first entry of the list it changed (the old length when it
// appended).
int merge_move(cube& c, const unsigned char* axis, int f, int r) {
  const int n = c.mv_n;
  int k = n - 1;
  while (k >= 0 && c.mv_f[k] != f && axis[c.mv_f[k]] == axis[f]) --k;
  if (k < 0 || c.mv_f[k] != f) {
    KQ7_ASSERT(n < cube::max_moves);
    c.mv_f[n] = f;
    c.mv_r[n] = r;
    c.mv_n = n + 1;
    return n;
  }
  const int t = ((c.mv_r[k] + r + 1) & 3) - 1;
  if (t != 0) {
    c.mv_r[k] = t;
    return k;
  }
  for (int i = k; i + 1 < n; ++i) {
    c.mv_f[i] = c.mv_f[i + 1];
    c.mv_r[i] = c.mv_r[i + 1];
  }
  c.mv_n = n - 1;
  return k;
}

// merge_move when the list's last move turns a face on f's axis (the
// record's head in the piece form), inline: in a list built by merging,
// a run of moves on one axis holds at most one move per face, so the move
// on f, if any, is the last or the one before it.
inline int merge_on_axis(cube& c, const unsigned char* axis, int f, int r) {
  const int n = c.mv_n;
  int k = n - 1;
  if (c.mv_f[k] != f) {
    k = n - 2;
    if (k < 0 || axis[c.mv_f[k]] != axis[f]) {
      KQ7_ASSERT(n < cube::max_moves);
      c.mv_f[n] = f;
      c.mv_r[n] = r;
      c.mv_n = n + 1;
      return n;
    }
    if (c.mv_f[k] != f) return merge_move(c, axis, f, r);  // a longer run: the general rule
  }
  const int t = ((c.mv_r[k] + r + 1) & 3) - 1;
  if (t != 0) {
    c.mv_r[k] = t;
    return k;
  }
  if (k == n - 2) {
    c.mv_f[k] = c.mv_f[n - 1];
    c.mv_r[k] = c.mv_r[n - 1];
  }
  c.mv_n = n - 1;
  return k;
}

// Appends the plan moves mv[0..count) (real face and turn under orientation
// o) with merging. The usual move turns a face off the axis of the list's last
// move and is stored at once; the list length stays in a register meanwhile.
template <class Orient>
inline void append_moves(cube& c, const solve_tabs& T, const Orient& o, const unsigned char* mv, int count) {
  int n = c.mv_n;
  int last = n == 0 ? -1 : T.axis[c.mv_f[n - 1]];
  for (int k = 0; k < count; ++k) {
    const int m = mv[k];
    const int f = o.rface[m], r = T.turn_of[m];
    if (o.raxis[m] != last) {
      KQ7_ASSERT(n < cube::max_moves);
      c.mv_f[n] = f;
      c.mv_r[n] = r;
      ++n;
      last = o.raxis[m];
      continue;
    }
    c.mv_n = n;
    merge_move(c, T.axis, f, r);
    n = c.mv_n;
    last = n == 0 ? -1 : T.axis[c.mv_f[n - 1]];
  }
  c.mv_n = n;
}

// The index of stage S from the location codes of its pieces (pc and pe
// hold them from the lowest slot the stage owns), by the routine that
// cube_idx::index uses, with the stage's slot counts as constants.
template <int S>
int stage_index(const unsigned char* pc, const unsigned char* pe) {
  constexpr int chi = plan_cn[S], clo = plan_cn[S + 1], ehi = plan_en[S], elo = plan_en[S + 1];
  static_assert(0 <= chi - clo && chi - clo <= 3 && 0 <= ehi - elo && ehi - elo <= 3);
  return stage_index_of_codes(
      S, chi, chi - clo, ehi, ehi - elo, sm.sz[S], [pc](int k) { return static_cast<int>(pc[k - clo]); },
      [pe](int k) { return static_cast<int>(pe[k - elo]); });
}

// The record of index i of stage s, checked: the index in range, the tables
// bound, at most 17 moves (the most a record of the largest size holds, so no
// table content can overrun a list of max_record_moves), a real first move.
// rs: its size in bytes.
constexpr int max_record_moves = 17;
static_assert(2 * record_bytes[3] - 1 <= max_record_moves);  // a record fits the decode buffer
inline const unsigned char* checked_record(int s, int i, int& rs) {
  const mtab& tab = mt[s];
  const int sz = tab.sz;
  KQ7_ASSERT(0 <= i && i < sz);
  const unsigned char* data = tab.data;
  KQ7_ASSERT(data != NULL);
  rs = tab.rs;
  KQ7_ASSERT(2 * rs - 1 <= max_record_moves);
  const unsigned char* rec = data + rs * (i - 1);
  const int b = rec[0];
  if (b == 255) KQ7_ASSERT(false);  // the tables hold no empty record
  const int f = b / 3;
  KQ7_ASSERT(KQ7_FACE_OK(f));
  return rec;
}

// Calls f with the plan moves 3 * face + t of the record rec (rs bytes) from
// move n >= 1 on, move n - 1 being p, in order: byte j holds the links to
// moves 2j - 1 (low half) and 2j (high half), each from the move before.
template <class F>
inline void for_each_record_move_from(const solve_tabs& T, const unsigned char* rec, int rs, int p, int n, F&& f) {
  const auto& next = T.next;
  int j = (n + 1) >> 1;
  if ((n & 1) == 0) {  // move n is the high half of byte j
    if (j >= rs) return;
    p = next[p][rec[j] >> 4];
    if (p == end_of_record) return;
    f(p);
    ++j;
  }
  for (; j < rs; ++j) {
    const int byte = rec[j];
    p = next[p][byte & 15];
    if (p == end_of_record) break;
    f(p);
    p = next[p][byte >> 4];
    if (p == end_of_record) break;
    f(p);
  }
}

// The same for every move of the record; the first byte is the first move.
template <class F>
inline void for_each_record_move(const solve_tabs& T, const unsigned char* rec, int rs, F&& f) {
  const int p = rec[0];
  f(p);
  for_each_record_move_from(T, rec, rs, p, 1, f);
}

// Decodes the record of index i of stage s into plan moves mv[0..n); returns n.
int decode_record(const solve_tabs& T, int s, int i, unsigned char* mv) {
  int rs;
  const unsigned char* rec = checked_record(s, i, rs);
  int n = 0;
  for_each_record_move(T, rec, rs, [&](int m) { mv[n++] = static_cast<unsigned char>(m); });
  return n;
}

// What a stage leaves to the next.
enum class stage_end { next, done, over_limit };

// Stage S of the stage solve: its index, its record's moves appended and,
// below the last stage, applied to the face words w.
template <int S>
stage_end solve_stage(cube& c, const solve_tabs& T, const orient_tab& o, int limit, uint64_t* w, pair_codes& codes) {
  unsigned char pc[3], pe[3];
  locate<S>(held(reinterpret_cast<const unsigned char*>(w)), o, codes, pc, pe);
  const int ind = stage_index<S>(pc, pe);
  if (ind == 0) return stage_end::next;  // stage already home: nothing appended, no limit test

  unsigned char mv[max_record_moves];
  const int n = decode_record(T, S, ind, mv);
  // Plan faces to real faces; a turn keeps its sense under a whole-cube rotation.
  append_moves(c, T, o, mv, n);
  if (c.mv_n > limit) return stage_end::over_limit;
  if (S == 3) return stage_end::done;  // the last stage's moves are recorded, never applied
  for (int k = 0; k < n; ++k) turns[o.rmove[mv[k]]](w);
  return stage_end::next;
}

// The piece form's stage index in three parts: the plan codes of the stage's
// pieces where the path has them (through the orientation's conversion),
// those codes moved by the plan moves of the earlier stages (a table read per
// piece and move, the pieces in registers), and the index of the codes.
// Corners come first, then edges (codes 24 and up).
template <int S>
struct stage_pieces {
  static constexpr int chi = plan_cn[S], clo = plan_cn[S + 1], ehi = plan_en[S], elo = plan_en[S + 1];
  static constexpr int nc = chi - clo, ne = ehi - elo, n = nc + ne;
};

template <int S>
inline void start_codes(const piece_orient& po, const unsigned char* place, unsigned* code) {
  using P = stage_pieces<S>;
  // loc through a register of its own: its offset in the tables is past
  // what an ARM byte load reaches, which cost an add per piece.
  const unsigned char* const loc = held(po.loc);
#pragma GCC unroll 3
  for (int j = 0; j < P::nc; ++j) code[j] = loc[place[po.sel[P::clo + j]]];
#pragma GCC unroll 3
  for (int j = 0; j < P::ne; ++j) code[P::nc + j] = loc[place[po.sel[8 + P::elo + j]]];
}

// Moves K codes by the plan moves whose rows of pmove are rows[0..n).
template <int K>
inline void walk_codes(const solve_tabs& T, const unsigned char* rows, int n, unsigned* code) {
  unsigned x[K];
#pragma GCC unroll 8
  for (int j = 0; j < K; ++j) x[j] = code[j];
  // The rows through a local pointer: GCC for ARM then keeps the table's
  // address in a register (T.pmove[done[i]] in the loop cost 46 instructions
  // a step more).
  const unsigned char(*const pmove)[64] = T.pmove;
  for (int i = 0; i < n; ++i) {
    const unsigned char* row = pmove[rows[i]];
#pragma GCC unroll 8
    for (int j = 0; j < K; ++j) x[j] = row[x[j]];
  }
#pragma GCC unroll 8
  for (int j = 0; j < K; ++j) code[j] = x[j];
}

template <int S>
inline int codes_index(const unsigned* code) {
  using P = stage_pieces<S>;
  static_assert(0 <= P::nc && P::nc <= 3 && 0 <= P::ne && P::ne <= 3);
  return stage_index_of_codes(
      S, P::chi, P::nc, P::ehi, P::ne, plan_size(S), [code](int k) { return static_cast<int>(code[k - P::clo]); },
      [code](int k) { return static_cast<int>(code[P::nc + k - P::elo]) - 24; });
}

// The 4-bit code of move k >= 1 of the record rec: nibble k - 1 after the
// first byte, in byte (k + 1) / 2 (which must lie in the record).
inline int move_code(const unsigned char* rec, int k) {
  const int byte = rec[(k + 1) >> 1];
  return (k & 1) ? byte & 15 : byte >> 4;
}

// Whether the record rec (rs bytes) holds more than k moves, k >= 1: the
// bytes after the end mark are end marks too, so a move k means moves 1 to
// k - 1 as well.
inline bool more_moves_than(const unsigned char* rec, int rs, int k) {
  return ((k + 1) >> 1) < rs && move_code(rec, k) != 15;
}

// Whether a list of len moves goes past limit when it takes the record rec
// (rs bytes) from move n on, every move adding one: when the record holds
// more than limit - len + n moves. The limit may be the largest int, so the
// room is tested before any sum.
inline bool past_limit(const unsigned char* rec, int rs, int len, int n, int limit) {
  const int room = limit - len;
  return room < 0 || (room < 2 * rs && (room + n == 0 || more_moves_than(rec, rs, room + n)));
}

// Reading a record into the piece form's list. A record is a shortest
// sequence, so no move of it merges with another of its own (a face turned
// twice in a run of moves on one axis would be fewer moves): only its first
// moves, while they turn a face on the axis of the list's last move, can
// merge into the list; from its first move off that axis on, every move adds
// one to the list. So the list's final length is known at that move, from
// the number of moves left, which one nibble of the record tells, and a
// record that takes the list past the limit is read no further. Each
// function stores the moves it reads in rows[0..n) and returns n, or -1 when
// the list goes past the limit (the list then holds the moves read, a start
// of what the whole record would give). `last` is the axis (T.axis) of the
// list's last move, -1 for an empty list, on entry and on return within the
// limit. Checked: the list's capacity is tested at every append; unneeded
// when the record cannot fill the list.

// Appends the moves of rec from move n on (move n - 1 being p) as they are
// decoded, none merging.
template <bool Checked, int RS>
int append_unmerged(cube& c, const solve_tabs& T, const piece_orient& po, const unsigned char* rec, int p,
                    int n, unsigned char* rows) {
  int len = c.mv_n;
  auto put = [&](int m) {
    rows[n++] = static_cast<unsigned char>(m);
    if (Checked) KQ7_ASSERT(len < cube::max_moves);
    c.mv_f[len] = po.rface[m];
    c.mv_r[len] = po.turn[m];
    ++len;
  };
  for_each_record_move_from(T, rec, RS, p, n, put);
  c.mv_n = len;
  return n;
}

// A record whose first move turns a face on the axis of the list's last
// move: the moves on that axis merge (add_move's rule: with a move on the
// same face further back when only moves on the axis lie between), then the
// rest as above.
template <bool Checked, int RS>
int append_merging(cube& c, const solve_tabs& T, const piece_orient& po, const unsigned char* rec,
                   unsigned char* rows, int limit, int& kept, int& last) {
  constexpr int rs = RS;
  const auto& next = T.next;
  int n = 0;
  int p = rec[0];
  for (;;) {
    rows[n++] = static_cast<unsigned char>(p);
    const int changed = merge_on_axis(c, T.axis, po.rface[p], po.turn[p]);
    if (changed < kept) kept = changed;
    const int len = c.mv_n;
    // Move n is in nibble n - 1, if the record holds it. A record whose
    // moves all merged may still have appended some (a face on the axis
    // that the list's run lacked).
    if (n >= 2 * rs - 1 || (p = next[p][move_code(rec, n)]) == end_of_record) {
      if (len > limit) return -1;
      last = len == 0 ? -1 : T.axis[c.mv_f[len - 1]];
      return n;
    }
    if (len == 0 || po.raxis[p] != T.axis[c.mv_f[len - 1]]) break;
  }
  // Move n, off the axis, and every later one add one.
  if (past_limit(rec, rs, c.mv_n, n, limit)) return -1;
  const int len = c.mv_n;
  rows[n++] = static_cast<unsigned char>(p);
  if (Checked) KQ7_ASSERT(len < cube::max_moves);
  c.mv_f[len] = po.rface[p];
  c.mv_r[len] = po.turn[p];
  c.mv_n = len + 1;
  n = append_unmerged<Checked, RS>(c, T, po, rec, p, n, rows);
  last = po.raxis[rows[n - 1]];
  return n;
}

// Reads the record of index i >= 1 of stage s of the pieces' records (the
// table checked when the pieces were made, the first byte here) and appends
// its moves to c's list, as above. kept: lowered to the first entry of the
// list that a merge changed, if below.
template <int S, bool Checked>
[[gnu::always_inline]] inline int read_record(cube& c, const solve_tabs& T, const piece_orient& po,
                                              const cube_pieces& pieces, int i, unsigned char* rows, int limit,
                                              int& kept, int& last) {
  constexpr int rs = record_bytes[S];
  const unsigned char* const rec = pieces.records.data[S] + rs * (i - 1);
  if (rec[0] >= 18) {  // not a move: checked as checked_record does
    if (rec[0] == 255) KQ7_ASSERT(false);  // the tables hold no empty record
    const int f = rec[0] / 3;
    KQ7_ASSERT(KQ7_FACE_OK(f));
  }
  const int len = c.mv_n;
  const int p = rec[0];
  if (po.raxis[p] == last) return append_merging<Checked, rs>(c, T, po, rec, rows, limit, kept, last);
  if (past_limit(rec, rs, len, 0, limit)) return -1;
  if (Checked) KQ7_ASSERT(len < cube::max_moves);
  c.mv_f[len] = po.rface[p];
  c.mv_r[len] = po.turn[p];
  c.mv_n = len + 1;
  rows[0] = static_cast<unsigned char>(p);
  const int n = append_unmerged<Checked, rs>(c, T, po, rec, p, 1, rows);
  last = po.raxis[rows[n - 1]];
  return n;
}

// Stage S in the piece form, its index given: its record's moves appended
// and, below the last stage, kept in done for the later stages' pieces.
template <int S, bool Checked>
stage_end piece_stage(cube& c, const solve_tabs& T, const piece_orient& po, const cube_pieces& pieces, int ind,
                      int limit, unsigned char* done, int& nd, int& kept, int& last) {
  if (ind == 0) return stage_end::next;  // stage already home: nothing appended, no limit test
  const int n = read_record<S, Checked>(c, T, po, pieces, ind, done + nd, limit, kept, last);
  if (n < 0) return stage_end::over_limit;
  if (S == 3) return stage_end::done;
  nd += n;
  return stage_end::next;
}

}  // namespace

bool cube::solve(remap& r, int limit, int s) {
  if (s > 3) return true;
  KQ7_ASSERT(0 <= s && s < 4);
  const solve_tabs& T = tabs();

  // cm's orientations have their tables; a remap made elsewhere gets its
  // table built here.
  const orient_tab* o = find_orient(T, r);
  orient_tab own;
  if (o == nullptr) {
    fill_orient(own, r);
    o = &own;
  }

  // The stickers are copied as words (the cube is word-aligned and begins
  // with them), which the compiler does inline; a byte copy is a call.
  uint64_t w[6];
  static_assert(offsetof(cube, sticker) == 0 && alignof(cube) >= 4 && sizeof w == sizeof sticker);
  void* const words = __builtin_assume_aligned(this, 4);
  std::memcpy(w, words, sizeof w);
  pair_codes codes;
  stage_end e = stage_end::next;
  if (s == 0) e = solve_stage<0>(*this, T, *o, limit, w, codes);
  if (e == stage_end::next && s <= 1) e = solve_stage<1>(*this, T, *o, limit, w, codes);
  if (e == stage_end::next && s <= 2) e = solve_stage<2>(*this, T, *o, limit, w, codes);
  if (e == stage_end::next) e = solve_stage<3>(*this, T, *o, limit, w, codes);
  const bool ok = e != stage_end::over_limit;
  std::memcpy(words, w, sizeof w);
  return ok;
}

bool pieces_of(const cube& c, cube_pieces& p) {
  const solve_tabs& T = tabs();
  p.tables = &T;
  // The records, checked once for every step: every index the stage's
  // pieces give (below sm.sz[s]) lies in the table.
  for (int s = 0; s < 4; ++s) {
    const mtab& tab = mt[s];
    const int i = sm.sz[s] - 1, sz = tab.sz;
    KQ7_ASSERT(0 <= i && i < sz);
    const unsigned char* data = tab.data;
    KQ7_ASSERT(data != NULL);
    const int rs = tab.rs;
    KQ7_ASSERT(rs == record_bytes[s]);  // the tables' format: the step takes the sizes as constants
    p.records.data[s] = data;
  }
  const orient_tab& z = T.o[piece_frame];
  const unsigned char* st = &c.sticker[0][0];
  // Piece j lies at 3 * location + position of its colour 0 (corners) or
  // 2 * location + position (edges).
  unsigned char at[20];
  unsigned found = 0;
  for (int i = 0; i < KQ7_CORNERS; ++i) {
    const unsigned a = st[z.cpos[i][0]], b = st[z.cpos[i][1]], d = st[z.cpos[i][2]];
    if (a >= 6 || b >= 6) return false;
    const int v = T.cpair[6 * a + b];
    if (v == 255) return false;
    const int j = v / 4, k = v % 4;
    if (d != T.pcol[j][(k + 2) % 3]) return false;
    found |= 1u << j;
    at[j] = static_cast<unsigned char>(3 * i + (3 - k) % 3);
  }
  for (int i = 0; i < KQ7_EDGES; ++i) {
    const unsigned a = st[z.epos[i][0]], b = st[z.epos[i][1]];
    if (a >= 6 || b >= 6) return false;
    const int v = T.epair[6 * a + b];
    if (v == 255) return false;
    found |= 1u << (8 + v / 4);
    at[8 + v / 4] = static_cast<unsigned char>(2 * i + v % 4);
  }
  if (found != (1u << 20) - 1) return false;
  for (int j = 0; j < KQ7_CORNERS; ++j)
    for (int d = 0; d < 3; ++d) p.place[3 * j + d] = T.turned[24 * d + at[j]];
  for (int j = 0; j < KQ7_EDGES; ++j)
    for (int d = 0; d < 2; ++d) p.place[24 + 2 * j + d] = T.turned[24 * (3 + d) + at[8 + j]];
  return true;
}

void turn_pieces(const cube_pieces& from, int move, cube_pieces& to) {
  KQ7_ASSERT(0 <= move && move < 18);
  const solve_tabs& T = *static_cast<const solve_tabs*>(from.tables);
  const unsigned char* const fm = T.fmove[move];
  to.tables = from.tables;
  to.records = from.records;
#pragma GCC unroll 8
  for (int i = 0; i < 48; ++i) to.place[i] = fm[from.place[i]];
}

bool solve_pieces(cube& c, const cube_pieces& p, int f0, int f1, int limit) {
  int kept = c.mv_n;
  return solve_pieces(c, p, f0, f1, limit, kept);
}

namespace {

// solve_pieces under the orientation po. Checked: the list's capacity is
// tested at every append (see append_unmerged).
template <bool Checked>
bool solve_pieces_in(cube& c, const cube_pieces& p, const solve_tabs& T, const piece_orient& po, int limit,
                     int& kept) {
  // The moves of the stages done so far, then of the record being read.
  unsigned char done[4 * max_record_moves];
  int nd = 0;
  // The axis of the list's last move, -1 for none: what decides whether a
  // record's first move merges.
  int last = c.mv_n == 0 ? -1 : T.axis[c.mv_f[c.mv_n - 1]];
  const unsigned char* const place = held(p.place);
  unsigned k0[stage_pieces<0>::n];
  start_codes<0>(po, place, k0);
  stage_end e = piece_stage<0, Checked>(c, T, po, p, codes_index<0>(k0), limit, done, nd, kept, last);
  if (e != stage_end::next) return e != stage_end::over_limit;
  // The pieces of stages 1 and 2 go through stage 0's moves together.
  constexpr int n1 = stage_pieces<1>::n;
  unsigned k12[n1 + stage_pieces<2>::n];
  start_codes<1>(po, place, k12);
  start_codes<2>(po, place, k12 + n1);
  walk_codes<n1 + stage_pieces<2>::n>(T, done, nd, k12);
  const int n0 = nd;
  e = piece_stage<1, Checked>(c, T, po, p, codes_index<1>(k12), limit, done, nd, kept, last);
  if (e != stage_end::next) return e != stage_end::over_limit;
  walk_codes<stage_pieces<2>::n>(T, done + n0, nd - n0, k12 + n1);
  e = piece_stage<2, Checked>(c, T, po, p, codes_index<2>(k12 + n1), limit, done, nd, kept, last);
  if (e != stage_end::next) return e != stage_end::over_limit;
  unsigned k3[stage_pieces<3>::n];
  start_codes<3>(po, place, k3);
  walk_codes<stage_pieces<3>::n>(T, done, nd, k3);
  e = piece_stage<3, Checked>(c, T, po, p, codes_index<3>(k3), limit, done, nd, kept, last);
  return e != stage_end::over_limit;
}

}  // namespace

bool solve_pieces(cube& c, const cube_pieces& p, int f0, int f1, int limit, int& kept) {
  const solve_tabs& T = *static_cast<const solve_tabs*>(p.tables);
  const unsigned o = 6u * static_cast<unsigned>(f0) + static_cast<unsigned>(f1);
  KQ7_ASSERT(o < 36 && T.po[o].used);
  // The orientation through a register of its own: ARM otherwise recomputes
  // its address (past a byte load's reach in the tables) at every use.
  const piece_orient& po = *held(&T.po[o]);
  // The four records append at most 4 * max_record_moves entries: on a list
  // that leaves room for them (the search's pre-moves), no append is tested.
  if (c.mv_n <= cube::max_moves - 4 * max_record_moves) return solve_pieces_in<false>(c, p, T, po, limit, kept);
  return solve_pieces_in<true>(c, p, T, po, limit, kept);
}
