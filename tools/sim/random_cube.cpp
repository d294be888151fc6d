/*
 * Builds random cubes in two forms: a layout, which says where each piece lies and how it is
 * turned, and the stickers that show it. A random layout is drawn freely and then corrected in
 * permutation parity, twist and flip, in that order, before it is painted onto a cube. layout_of
 * goes the other way, and the fault functions measure the same three sums on any complete layout.
 * The move generators share one drawing step, so the same generator state gives the same sequence
 * from both.
 */
#include "sim/random_cube.h"

#include <utility>

#include "cube/check.h"
#include "cube/cube_map.h"
#include "solver/solve_map.h"

namespace {

int axis(int f) { return f == 0 || f == 2 ? 0 : f == 1 || f == 3 ? 1 : 2; }

// Which sticker of edge slot j (0 first, 1 second) is its reference.
int edge_ref(int j) {
  // The sticker whose face has the lower axis number is the reference. An edge with faces 4 and 1
  // has axes 2 and 1, so its second sticker is chosen.
  int a0 = axis(sm.ep0[j]), a1 = axis(sm.ep1[j]);
  return a0 <= a1 ? 0 : 1;
}

int parity(const int* p, int n) {
  int par = 0;
  bool seen[12] = {};
  for (int i = 0; i < n; ++i) {
    if (seen[i]) continue;
    int len = 0;
    for (int j = i; !seen[j]; j = p[j]) {
      seen[j] = true;
      ++len;
    }
    // A cycle of len pieces takes len - 1 exchanges, which is odd exactly when len + 1 is: a pair
    // adds 1, a cycle of three adds 0.
    par ^= (len + 1) & 1;
  }
  return par;
}

int twist_sum(const piece_layout& l) {
  int s = 0;
  for (int k = 0; k < 8; ++k) s += l.corner_tw[k];
  return s % 3;
}

int flip_sum(const piece_layout& l) {
  int s = 0;
  // The left side is the location sticker on which the piece's reference lands. An edge with
  // reference 1 and edge_fl 0 still counts as flipped in a slot whose reference is 0.
  for (int k = 0; k < 12; ++k) s += (edge_ref(k) ^ l.edge_fl[k]) != edge_ref(l.edge_at[k]);
  return s & 1;
}

int pick(std::mt19937_64& rng, int n) { return static_cast<int>(rng() % static_cast<uint64_t>(n)); }

}  // namespace

piece_layout home_layout() {
  piece_layout l{};
  for (int k = 0; k < 8; ++k) l.corner_at[k] = k;
  for (int k = 0; k < 12; ++k) l.edge_at[k] = k;
  return l;
}

cube cube_from_layout(const piece_layout& l) {
  cube c;
  for (int k = 0; k < 8; ++k) {
    const int i = l.corner_at[k];
    const int loc[3] = {sm.cp0[i], sm.cp1[i], sm.cp2[i]};
    const int val[3] = {sm.cp0[k], sm.cp1[k], sm.cp2[k]};
    for (int v = 0; v < 3; ++v) {
      // Sticker v of the piece goes t places round the location: with a twist of 2, its faces 0,
      // 1, 2 land on stickers 2, 0, 1.
      int t = (l.corner_tw[k] + v) % 3;
      c.sticker[loc[t]][cm.corner(loc[t], loc[(t + 1) % 3])] = static_cast<unsigned char>(val[v]);
    }
  }
  for (int k = 0; k < 12; ++k) {
    const int i = l.edge_at[k];
    const int loc[2] = {sm.ep0[i], sm.ep1[i]};
    const int val[2] = {sm.ep0[k], sm.ep1[k]};
    for (int v = 0; v < 2; ++v) {
      int t = v ^ l.edge_fl[k];
      c.sticker[loc[t]][cm.edge(loc[t], loc[1 - t])] = static_cast<unsigned char>(val[v]);
    }
  }
  return c;
}

bool layout_of(const cube& c, piece_layout& l) {
  // Corner piece / edge piece by its first two faces.
  int corner_by[6][6], edge_by[6][6];
  // -1 marks face pairs that begin no piece, so the lookups below can reject them.
  for (int a = 0; a < 6; ++a)
    for (int b = 0; b < 6; ++b) corner_by[a][b] = edge_by[a][b] = -1;
  for (int k = 0; k < 8; ++k) corner_by[sm.cp0[k]][sm.cp1[k]] = k;
  for (int k = 0; k < 12; ++k) edge_by[sm.ep0[k]][sm.ep1[k]] = k;
  for (int k = 0; k < 8; ++k) l.corner_at[k] = -1;
  for (int k = 0; k < 12; ++k) l.edge_at[k] = -1;

  int found = 0;
  for (int i = 0; i < 8; ++i) {
    const int loc[3] = {sm.cp0[i], sm.cp1[i], sm.cp2[i]};
    int s[3];
    for (int t = 0; t < 3; ++t) s[t] = c.corner(loc[t], loc[(t + 1) % 3]);
    // The rotation t that brings the piece's first face to the front is its twist, the inverse of
    // the placing in cube_from_layout. A mirrored corner matches no rotation.
    for (int t = 0; t < 3; ++t) {
      int k = corner_by[s[t]][s[(t + 1) % 3]];
      // A piece already found is not taken again, so a duplicate leaves the count below 20.
      if (k >= 0 && sm.cp2[k] == s[(t + 2) % 3] && l.corner_at[k] < 0) {
        l.corner_at[k] = i;
        l.corner_tw[k] = t;
        ++found;
        break;
      }
    }
  }
  for (int i = 0; i < 12; ++i) {
    const int loc[2] = {sm.ep0[i], sm.ep1[i]};
    int s[2] = {c.edge(loc[0], loc[1]), c.edge(loc[1], loc[0])};
    for (int t = 0; t < 2; ++t) {
      int k = edge_by[s[t]][s[1 - t]];
      if (k >= 0 && l.edge_at[k] < 0) {
        l.edge_at[k] = i;
        l.edge_fl[k] = t;
        ++found;
        break;
      }
    }
  }
  return found == 20;
}

layout_faults faults_of(const piece_layout& l) {
  // The layout must be complete: parity and flip_sum use its locations as indices, and the -1 of
  // an unfound piece is none.
  return {twist_sum(l), flip_sum(l) != 0, parity(l.corner_at, 8) != parity(l.edge_at, 12)};
}

bool layout_legal(const piece_layout& l) {
  const layout_faults f = faults_of(l);
  return f.twist == 0 && !f.flip && !f.swap;
}

piece_layout random_layout(std::mt19937_64& rng, int home) {
  KQ7_ASSERT(0 <= home && home <= 4);
  piece_layout l = home_layout();
  const int nc = sm.cn[home], ne = sm.en[home];  // free pieces: slots below these

  // Fisher-Yates over the free locations.
  for (int k = nc - 1; k > 0; --k) std::swap(l.corner_at[k], l.corner_at[pick(rng, k + 1)]);
  for (int k = ne - 1; k > 0; --k) std::swap(l.edge_at[k], l.edge_at[pick(rng, k + 1)]);
  // Exchanging two free edges maps odd edge permutations onto even ones one
  // to one, so the result stays uniform among legal layouts.
  if (parity(l.corner_at, 8) != parity(l.edge_at, 12)) {
    KQ7_ASSERT(ne >= 2);
    std::swap(l.edge_at[0], l.edge_at[1]);
  }
  // Piece 0 is left out of both loops because its turn is not free: the others decide it.
  for (int k = 1; k < nc; ++k) l.corner_tw[k] = pick(rng, 3);
  for (int k = 1; k < ne; ++k) l.edge_fl[k] = pick(rng, 2);
  // The last free corner and edge close the twist and flip sums.
  l.corner_tw[0] = 0;
  // The sum runs over corner 0 too, hence the zero first. If the others sum to 2 the corner gets
  // 1; if they sum to 0, 3 % 3 gives 0.
  l.corner_tw[0] = (3 - twist_sum(l)) % 3;
  l.edge_fl[0] = 0;
  // This must follow the edge exchange above, since flip_sum depends on where the edges lie.
  // Flipping edge 0 changes the sum by one, so an odd sum becomes even.
  l.edge_fl[0] = flip_sum(l);
  return l;
}

cube random_cube(std::mt19937_64& rng, int home) { return cube_from_layout(random_layout(rng, home)); }

namespace {

// One random move on a face other than prev.
void next_move(std::mt19937_64& rng, int prev, int& f, int& r) {
  static const int turns[3] = {1, 2, -1};
  // A prev of -1 matches no face, so the first move is unrestricted.
  do f = pick(rng, 6);
  while (f == prev);
  r = turns[pick(rng, 3)];
}

}  // namespace

void random_moves(std::mt19937_64& rng, int n, int* f, int* r) {
  for (int k = 0; k < n; ++k) next_move(rng, k > 0 ? f[k - 1] : -1, f[k], r[k]);
}

cube random_scramble(std::mt19937_64& rng, int n, int* f, int* r) {
  cube c;
  int face = -1, turn = 0;
  for (int k = 0; k < n; ++k) {
    next_move(rng, face, face, turn);
    c.rot(face, turn);
    if (f != nullptr) f[k] = face;
    if (r != nullptr) r[k] = turn;
  }
  return c;
}
