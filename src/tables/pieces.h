#pragma once
// The table producer's working model of the cube: every piece is a location
// code (corner 3*slot + o, edge 2*slot + o, as the position index reads them)
// and every face turn is a table from code to code, derived once from the
// project's own face turn and piece scan. Moves are numbered as record bytes:
// m = 3*face + t, t = 0, 1, 2 for turns 1, 2, -1.

#include <cstdint>

namespace kq7t {

constexpr int n_moves = 18;
constexpr int opposite_face[6] = {2, 3, 0, 1, 5, 4};

inline int move_face(int m) { return m / 3; }
inline int move_turn(int m) { return m % 3 == 0 ? 1 : m % 3 == 1 ? 2 : -1; }
inline int inverse_move(int m) { return m - m % 3 + (2 - m % 3); }
// Axis of a face: 0 for faces 0 and 2, 1 for 1 and 3, 2 for 4 and 5.
inline int face_axis(int f) { return f == 0 || f == 2 ? 0 : f == 1 || f == 3 ? 1 : 2; }

// May move m follow a move on face pf (-1: first move)? Never the same face
// twice; two moves on one axis only with the higher face first.
inline bool may_follow(int pf, int m) {
  int f = m / 3;
  return f != pf && !(opposite_face[f] == pf && pf < f);
}

struct piece_moves {
  uint8_t corner[n_moves][24];
  uint8_t edge[n_moves][24];
};

// Code-to-code tables of the 18 moves, from cube::rot and the cube_idx scan.
const piece_moves& moves();

// Location codes of all 8 corners and 12 edges after the moves, from home.
struct piece_state {
  uint8_t c[8];
  uint8_t e[12];
};
piece_state home_state();
void apply(piece_state& p, int m);

// Brings a move list into the canonical form: within every run of moves on
// one axis the higher face comes first. False when a run turns one face
// twice (the list is then not a shortest one).
bool normalize(int n, uint8_t* mv);

// Position of stage s's own pieces (earlier stages home) as a dense number:
// digits of reduced location codes, first piece most significant. This is the
// producer's internal numbering; the tables are keyed by cube_idx.
int rank_size(int s);
int rank_of(int s, const piece_state& p);

// The eight whole-cube symmetries that keep face 0 in place: the four
// rotations about the axis of faces 0 and 2, and those followed by the mirror
// that exchanges faces 1 and 3. They map the pieces of the first two layers
// onto themselves, so they map a stage 3 position and its shortest lists to
// another stage 3 position and its shortest lists. A mirror turns every turn
// the other way.
constexpr int n_syms = 8;
// The move that move m becomes under symmetry k (k = 0: the identity).
int sym_move(int k, int m);

// The position that the sequence solves: apply its inverse to the solved cube.
piece_state position_solved_by(int n, const uint8_t* mv);

}  // namespace kq7t
