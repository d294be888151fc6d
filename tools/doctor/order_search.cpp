#include "doctor/order_search.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <stdexcept>
#include <string>

#include "colour/colour_names.h"
#include "cube/cube_map.h"

namespace {

// The eight ways a face can be held, as maps of its positions: 0..3 turned
// k quarter turns, 4..7 mirrored from corner position 2 * (i - 4). The
// centre stays.
struct holds_t {
  int pos[8][9];
  holds_t() {
    for (int i = 0; i < 8; ++i) {
      for (int p = 0; p < 8; ++p) pos[i][p] = i < 4 ? (p + 2 * i) % 8 : ((2 * (i - 4) - p) % 8 + 8) % 8;
      pos[i][8] = 8;
    }
  }
};
const holds_t holds;

// The pieces as facelets, corners in the turning order of their faces, and
// the faces placed one after the other (each next to those before it) with
// the pieces each placement completes.
struct pieces_t {
  int edge[12][2];
  int corner[8][3];
  int corner_id[6][6][6];  // the corner of three faces in this turning order, else -1
  int edge_bit[6][6];      // the bit of the edge of two neighbouring faces, else 0
  int order[6] = {0, 1, 4, 2, 5, 3};
  // A piece a level's placement completes has one facelet on the face
  // placed at that level (its position there) and the rest on faces placed
  // before: an edge one, a corner two, in the corner's turning order after
  // the new facelet.
  struct earlier {
    int face, pos;
  };
  struct level_edge {
    int pos;
    earlier other;
  };
  struct level_corner {
    int pos;
    earlier next, last;
  };
  static constexpr int most = 4;  // pieces of one kind a level completes, at most
  level_edge edges_done[6][most];
  level_corner corners_done[6][most];
  int n_edges_done[6] = {}, n_corners_done[6] = {};
  pieces_t() {
    for (auto& a : corner_id)
      for (auto& b : a)
        for (int& c : b) c = -1;
    int ne = 0, nc = 0;
    for (int k = 0; k < 6; ++k)
      for (int d = 0; d < 4; ++d) {
        const int l = cm.dir(k, d);
        if (k < l) {
          edge[ne][0] = 9 * k + cm.edge(k, l);
          edge[ne][1] = 9 * l + cm.edge(l, k);
          ++ne;
        }
        const int m = cm.get_remap(k, l).fmap(5);
        if (corner_id[k][l][m] >= 0) continue;
        corner[nc][0] = 9 * k + cm.corner(k, l);
        corner[nc][1] = 9 * l + cm.corner(l, m);
        corner[nc][2] = 9 * m + cm.corner(m, k);
        corner_id[k][l][m] = corner_id[l][m][k] = corner_id[m][k][l] = nc;
        ++nc;
      }
    assert(ne == 12 && nc == 8);
    for (int x = 0; x < 6; ++x)
      for (int y = 0; y < 6; ++y) edge_bit[x][y] = cm.adjacent(x, y) ? 1 << (6 * std::min(x, y) + std::max(x, y)) : 0;
    int level_of[6];
    for (int i = 0; i < 6; ++i) level_of[order[i]] = i;
    auto at = [](int x) { return earlier{x / 9, x % 9}; };
    for (int e = 0; e < 12; ++e) {
      const int i = level_of[edge[e][0] / 9] > level_of[edge[e][1] / 9] ? 0 : 1;
      const int level = level_of[edge[e][i] / 9];
      assert(n_edges_done[level] < most);
      edges_done[level][n_edges_done[level]++] = {edge[e][i] % 9, at(edge[e][1 - i])};
    }
    for (int c = 0; c < 8; ++c) {
      int i = 0;
      for (int j = 1; j < 3; ++j)
        if (level_of[corner[c][j] / 9] > level_of[corner[c][i] / 9]) i = j;
      const int level = level_of[corner[c][i] / 9];
      assert(n_corners_done[level] < most);
      corners_done[level][n_corners_done[level]++] = {corner[c][i] % 9, at(corner[c][(i + 1) % 3]),
                                                      at(corner[c][(i + 2) % 3])};
    }
    // Stored face 0 goes first, as read: a single face finishes no piece.
    assert(n_edges_done[0] == 0 && n_corners_done[0] == 0);
  }
};
const pieces_t& pieces() {
  static const pieces_t p;
  return p;
}

struct searcher {
  const int* colour;
  order_caps cap;  // what this centre may do
  const fit_visitor& visit;
  order_search& out;
  bool cut = false;  // a cap ended this centre's search
  const pieces_t& pc = pieces();
  int centre = 8;          // the stored reading that is the centre
  int phi[6] = {};         // geometric face of each stored face
  int stored_on[6] = {};   // stored face on each geometric face
  int face_of[6] = {};     // geometric face of each colour
  int sigma0[9] = {};      // stored face 0: position of each stored reading
  int hold[6] = {};        // every stored face: its hold beyond sigma0
  // Each stored face held each way: the colour on each position of the
  // geometric face it is put on. Filled once per sigma0; a placement then
  // only points at one of them.
  int held[6][8][9] = {};
  const int* placed[6] = {};  // each geometric face as placed

  void hold_faces() {
    for (int f = 0; f < 6; ++f)
      for (int h = 0; h < 8; ++h)
        for (int p = 0; p < 9; ++p) held[f][h][holds.pos[h][sigma0[p]]] = colour[9 * f + p];
  }
  int face_at(pieces_t::earlier x) const { return face_of[placed[x.face][x.pos]]; }
  // Tries the eight holds of the stored face that goes on the geometric
  // face of this level. Every finished piece must be a real piece, met
  // once; what the faces placed before show is looked up once for all
  // eight.
  void descend(int level, int edges_used, int corners_used) {
    if (cut) return;
    if (level == 6) {
      reading_order from;
      for (int f = 0; f < 6; ++f)
        for (int p = 0; p < 9; ++p) from[9 * f + p] = 9 * phi[f] + holds.pos[hold[f]][sigma0[p]];
      ++out.fits;
      if (visit(from)) ++out.kept, --cap.kept;
      if (--cap.fits <= 0 || cap.kept <= 0) cut = true;
      return;
    }
    const int g = pc.order[level], f = stored_on[g];
    const int ne = pc.n_edges_done[level], nc = pc.n_corners_done[level];
    int edge_pos[pieces_t::most], edge_face[pieces_t::most];
    int corner_pos[pieces_t::most];
    const int* corner_row[pieces_t::most];  // corner ids by the face of the new facelet
    for (int k = 0; k < ne; ++k) {
      edge_pos[k] = pc.edges_done[level][k].pos;
      edge_face[k] = face_at(pc.edges_done[level][k].other);
    }
    for (int k = 0; k < nc; ++k) {
      const auto& c = pc.corners_done[level][k];
      corner_pos[k] = c.pos;
      corner_row[k] = pc.corner_id[face_at(c.next)][face_at(c.last)];
    }
    for (int h = 0; h < 8; ++h) {
      ++out.nodes;
      if (--cap.nodes < 0) {
        cut = true;
        return;
      }
      const int* col = held[f][h];
      int eu = edges_used, cu = corners_used;
      bool real = true;
      for (int k = 0; k < ne && real; ++k) {
        const int bit = pc.edge_bit[edge_face[k]][face_of[col[edge_pos[k]]]];
        real = bit != 0 && !(eu & bit);
        if (real) eu |= bit;
      }
      for (int k = 0; k < nc && real; ++k) {
        const int id = corner_row[k][face_of[col[corner_pos[k]]]];
        real = id >= 0 && !(cu & (1 << id));
        if (real) cu |= 1 << id;
      }
      if (!real) continue;
      hold[f] = h;
      placed[g] = col;
      descend(level + 1, eu, cu);
    }
  }
  // Every face order with stored face 0 on face 0, for the positions sigma0.
  void faces_for_order() {
    hold_faces();
    int rest[5] = {1, 2, 3, 4, 5};
    do {
      phi[0] = 0;
      for (int i = 0; i < 5; ++i) phi[i + 1] = rest[i];
      for (int f = 0; f < 6; ++f) stored_on[phi[f]] = f, face_of[colour[9 * f + centre]] = phi[f];
      hold[0] = 0;
      placed[0] = held[0][0];
      descend(1, 0, 0);
    } while (!cut && std::next_permutation(rest, rest + 5));
  }
};

}  // namespace

namespace {

// The stored readings that may be the centre: the same reading on every
// face shows six colours. Reading 8, where the centre belongs, first; then
// reading 0 (the centre read first); then the rest.
std::vector<int> centre_readings(const int* colour) {
  std::vector<int> out;
  for (int c0 : {8, 0, 1, 2, 3, 4, 5, 6, 7}) {
    bool seen[6] = {};
    bool distinct = true;
    for (int f = 0; f < 6; ++f) {
      distinct = distinct && !seen[colour[9 * f + c0]];
      seen[colour[9 * f + c0]] = true;
    }
    if (distinct) out.push_back(c0);
  }
  return out;
}

// Every order of stored face 0 with its centre at reading c0: which four
// other readings are corners (four stickers of each colour among them), the
// corners at even positions of the readings first, so that the ring read
// in order comes first; its first corner reading at position 0, so that
// every turn of the whole cube about face 0 is met once.
void search_centre(searcher& s, int c0) {
  s.centre = c0;
  int slots[8], n = 0;
  for (int p = 0; p < 9; ++p)
    if (p != c0) slots[n++] = p;
  for (int k = 0; k < 256 && !s.cut; ++k) {
    const int mask = k == 0 ? 0x55 : k == 0x55 ? 0 : k;
    if (__builtin_popcount(mask) != 4) continue;
    int count[6] = {};
    int corners[4], edges[4], nc = 0, ne = 0;
    for (int i = 0; i < 8; ++i) (mask >> i & 1 ? corners[nc++] : edges[ne++]) = slots[i];
    for (int f = 0; f < 6; ++f)
      for (int c : corners) ++count[s.colour[9 * f + c]];
    if (std::any_of(count, count + 6, [](int x) { return x != 4; })) continue;
    int cpos[3] = {2, 4, 6}, epos[4] = {1, 3, 5, 7};
    do {
      do {
        s.sigma0[c0] = 8;
        s.sigma0[corners[0]] = 0;
        for (int i = 0; i < 3; ++i) s.sigma0[corners[i + 1]] = cpos[i];
        for (int i = 0; i < 4; ++i) s.sigma0[edges[i]] = epos[i];
        s.faces_for_order();
      } while (!s.cut && std::next_permutation(epos, epos + 4));
    } while (!s.cut && std::next_permutation(cpos, cpos + 3));
  }
}

}  // namespace

order_search search_reading_orders(const int* colour, order_caps& caps, const fit_visitor& visit) {
  order_search out;
  out.centres = centre_readings(colour);
  for (std::size_t i = 0; i < out.centres.size(); ++i) {
    // An equal share of what is left: a centre that needs less leaves more
    // to the ones after it.
    const long parts = static_cast<long>(out.centres.size() - i);
    const order_caps share{caps.nodes / parts, std::max(1L, caps.fits / parts), std::max(1L, caps.kept / parts)};
    searcher s{colour, share, visit, out};
    const order_search before = out;
    search_centre(s, out.centres[i]);
    caps.nodes -= out.nodes - before.nodes;
    caps.fits -= out.fits - before.fits;
    caps.kept -= out.kept - before.kept;
    out.centre_cut.push_back(s.cut);
    out.cut = out.cut || s.cut;
  }
  return out;
}

bool real_pieces(const int* colour, const reading_order& from) {
  int at[54];
  for (int j = 0; j < 54; ++j) at[from[j]] = colour[j];
  int face_of[6];
  std::fill(face_of, face_of + 6, -1);
  for (int f = 0; f < 6; ++f) {
    if (face_of[at[9 * f + 8]] >= 0) return false;
    face_of[at[9 * f + 8]] = f;
  }
  const pieces_t& pc = pieces();
  int edges = 0, corners = 0;
  for (const auto& e : pc.edge) {
    const int bit = pc.edge_bit[face_of[at[e[0]]]][face_of[at[e[1]]]];
    if (bit == 0 || (edges & bit)) return false;
    edges |= bit;
  }
  for (const auto& c : pc.corner) {
    const int id = pc.corner_id[face_of[at[c[0]]]][face_of[at[c[1]]]][face_of[at[c[2]]]];
    if (id < 0 || (corners & 1 << id)) return false;
    corners |= 1 << id;
  }
  return true;
}

namespace {

// One face's readings put on its positions one by one, each only where it
// makes a real piece with the stickers of the faces around, which stay.
struct one_face {
  const int* colour;
  int face;
  long& cap;
  const fit_visitor& visit;
  int at[54] = {};         // colour on each facelet as put back
  int face_of[6] = {};     // face of each colour, by the centres
  int taken[9] = {};       // the reading on each position of the face
  bool used[9] = {};
  int others[9][2] = {};   // per position: the other facelets of its piece (-1 none)

  bool fits(int p, int c) const {
    const pieces_t& pc = pieces();
    if (p % 2) return pc.edge_bit[face_of[c]][face_of[at[others[p][0]]]] != 0;
    return pc.corner_id[face_of[c]][face_of[at[others[p][0]]]][face_of[at[others[p][1]]]] >= 0;
  }
  bool place(int p) {
    if (p == 8) {
      reading_order from;
      for (int j = 0; j < 54; ++j) from[j] = j;
      for (int q = 0; q < 9; ++q) from[9 * face + taken[q]] = 9 * face + q;
      if (real_pieces(colour, from)) visit(from);
      return true;
    }
    for (int k = 0; k < 9; ++k) {
      if (used[k] || !fits(p, colour[9 * face + k])) continue;
      if (--cap < 0) return false;
      used[k] = true;
      taken[p] = k;
      at[9 * face + p] = colour[9 * face + k];
      const bool all = place(p + 1);
      used[k] = false;
      if (!all) return false;
    }
    return true;
  }
};

}  // namespace

bool search_one_face(const int* colour, int face, long& node_cap, const fit_visitor& visit) {
  one_face s{colour, face, node_cap, visit};
  const pieces_t& pc = pieces();
  for (int p = 0; p < 8; ++p) {
    const int x = 9 * face + p;
    for (const auto& e : pc.edge)
      for (int i = 0; i < 2; ++i)
        if (e[i] == x) s.others[p][0] = e[1 - i];
    for (const auto& c : pc.corner)
      for (int i = 0; i < 3; ++i)
        if (c[i] == x) s.others[p][0] = c[(i + 1) % 3], s.others[p][1] = c[(i + 2) % 3];
  }
  for (int j = 0; j < 54; ++j) s.at[j] = colour[j];
  // The centre: a reading whose colour no other face's centre shows.
  for (int k = 0; k < 9; ++k) {
    bool seen[6] = {};
    for (int f = 0; f < 6; ++f) seen[f == face ? colour[9 * face + k] : colour[9 * f + 8]] = true;
    if (std::find(seen, seen + 6, false) != seen + 6) continue;
    for (int f = 0; f < 6; ++f) s.face_of[f == face ? colour[9 * face + k] : colour[9 * f + 8]] = f;
    s.used[k] = true;
    s.taken[8] = k;
    s.at[9 * face + 8] = colour[9 * face + k];
    const bool all = s.place(0);
    s.used[k] = false;
    if (!all) return false;
  }
  return true;
}

colour_scheme parse_colour_scheme(const std::string& text) {
  std::vector<std::string> words;
  if (text.find(',') == std::string::npos && text.size() == 3) {
    for (char ch : text) words.emplace_back(1, ch);
  } else {
    std::size_t at = 0;
    for (std::size_t comma; (comma = text.find(',', at)) != std::string::npos; at = comma + 1)
      words.push_back(text.substr(at, comma - at));
    words.push_back(text.substr(at));
  }
  int c[3];
  bool ok = words.size() == 3;
  for (std::size_t i = 0; ok && i < 3; ++i) {
    c[i] = -1;
    for (int k = 0; k < 6; ++k)
      if (words[i] == colour_names[k] || words[i] == std::string(1, colour_letters[k])) c[i] = k;
    ok = c[i] >= 0;
  }
  ok = ok && c[0] != c[1] && c[1] != c[2] && c[0] != c[2];
  if (!ok)
    throw std::runtime_error("not a colour scheme \"" + text + "\": three different colours, top, front and right "
                             "(\"white,green,red\" or \"wgr\")");
  return {c[0], c[1], c[2]};
}

std::string scheme_text(const colour_scheme& s) {
  return std::string(colour_names[s.top]) + " on top, " + colour_names[s.front] + " in front, " +
         colour_names[s.right] + " on the right";
}

int handedness(const int* centre, const colour_scheme& s) {
  // Faces 4, 1 and 2 are top, front and right (docs/protocol.md): the
  // scheme's three colours must meet at one corner in the same turning
  // order as these faces.
  int at[6];
  std::fill(at, at + 6, -1);
  for (int f = 0; f < 6; ++f)
    if (centre[f] >= 0 && centre[f] < 6) at[centre[f]] = f;
  const int a = at[s.top], b = at[s.front], c = at[s.right];
  if (a < 0 || b < 0 || c < 0) return 0;
  const auto& id = pieces().corner_id;
  const bool usual = id[4][1][2] >= 0;
  if (id[a][b][c] >= 0) return usual ? 1 : -1;
  if (id[a][c][b] >= 0) return usual ? -1 : 1;
  return 0;
}

int turned_facelet(int turn, int x) {
  static const std::array<std::array<int, 6>, 24> turns = [] {
    std::array<std::array<int, 6>, 24> t{};
    int n = 0;
    for (int f0 = 0; f0 < 6; ++f0)
      for (int k = 0; k < 4; ++k) {
        const remap& r = cm.get_remap(f0, cm.dir(f0, k));
        for (int f = 0; f < 6; ++f) t[n][f] = r.fmap(f);
        ++n;
      }
    // Turn 0 leaves the cube as it is.
    std::rotate(t.begin(), t.begin() + 2, t.begin() + 3);
    return t;
  }();
  if (turn >= 24) {
    // The mirror image in the plane between faces 4 and 5: every ring runs
    // the other way, so a corner named by a neighbour is named by the next.
    constexpr int across[6] = {0, 1, 2, 3, 5, 4};
    const int f = x / 9, p = x % 9, to = across[f];
    if (p == 8) x = 9 * to + 8;
    else if (p % 2) x = 9 * to + cm.edge(to, across[cm.dir(f, p / 2)]);
    else x = 9 * to + cm.corner(to, across[cm.dir(f, (p / 2) % 4)]);
    turn -= 24;
  }
  const std::array<int, 6>& fwd = turns[turn];
  const int f = x / 9, p = x % 9, to = fwd[f];
  if (p == 8) return 9 * to + 8;
  if (p % 2) return 9 * to + cm.edge(to, fwd[cm.dir(f, p / 2)]);
  return 9 * to + cm.corner(to, fwd[cm.dir(f, (p / 2 + 3) % 4)]);
}

order_parts parts_of(const reading_order& from) {
  order_parts best;
  int sigma[6][9];
  for (int f = 0; f < 6; ++f)
    for (int p = 0; p < 9; ++p) sigma[f][p] = from[9 * f + p] % 9;
  int faces[6];
  for (int f = 0; f < 6; ++f) faces[f] = from[9 * f] / 9;
  int cycles = 0;
  bool seen[6] = {};
  for (int f = 0; f < 6; ++f) {
    if (seen[f]) continue;
    ++cycles;
    for (int g = f; !seen[g]; g = faces[g]) seen[g] = true;
  }
  // The hold that makes the shared order pi into face f's order, or -1.
  auto hold_of = [&](const int* pi, int f) {
    for (int h = 0; h < 8; ++h) {
      bool same = true;
      for (int p = 0; p < 9 && same; ++p) same = holds.pos[h][pi[p]] == sigma[f][p];
      if (same) return h;
    }
    return -1;
  };
  best.cost = -1;
  const int identity[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  for (int c = -1; c < 6; ++c) {
    const int* pi = c < 0 ? identity : sigma[c];
    order_parts p;
    std::copy(faces, faces + 6, p.faces);
    std::copy(pi, pi + 9, p.shared);
    p.shared_moved = !std::equal(pi, pi + 9, identity);
    p.cost = (p.shared_moved ? 1 : 0) + (6 - cycles);
    bool fits = true;
    for (int f = 0; f < 6 && fits; ++f) {
      p.hold[f] = hold_of(pi, f);
      fits = p.hold[f] >= 0;
      if (p.hold[f] > 0) ++p.cost;
    }
    if (fits && (best.cost < 0 || p.cost < best.cost)) best = p;
  }
  assert(best.cost >= 0);
  return best;
}

scan_mistake mistake_of(const order_parts& p) {
  scan_mistake m;
  // The faces: one or two pairs swapped, else the whole order.
  int cur[6] = {0, 1, 2, 3, 4, 5};
  scan_mistake swaps;
  bool pairs = true;
  for (int f = 0; f < 6; ++f) {
    pairs = pairs && p.faces[p.faces[f]] == f;
    if (cur[f] == p.faces[f]) continue;
    const int g = static_cast<int>(std::find(cur, cur + 6, p.faces[f]) - cur);
    std::swap(cur[f], cur[g]);
    swaps.push_back({order_step::swap, f, g});
  }
  if (pairs && swaps.size() <= 2) {
    m = swaps;
  } else {
    order_step s{order_step::faces, -1, 0};
    std::copy(p.faces, p.faces + 6, s.list.begin());
    m.push_back(s);
  }
  for (int f = 0; f < 6; ++f) {
    const int h = p.hold[f];
    if (h >= 1 && h <= 3) m.push_back({order_step::rotate, f, h});
    if (h >= 4) m.push_back({order_step::mirror, f, 2 * (h - 4)});
  }
  if (p.shared_moved) {
    // A turn or mirror of every face, a grid, else the order as it is.
    scan_mistake shared;
    for (int h = 1; h < 8 && shared.empty(); ++h)
      if (std::equal(p.shared, p.shared + 9, holds.pos[h]))
        shared.push_back(h < 4 ? order_step{order_step::rotate, -1, h} : order_step{order_step::mirror, -1, 2 * (h - 4)});
    for (auto kind : {order_step::rows, order_step::columns})
      for (int lower = 0; lower < 2 && shared.empty(); ++lower) {
        const order_step s{kind, -1, lower};
        const reading_order g = order_of({s});
        if (std::equal(p.shared, p.shared + 9, g.begin())) shared.push_back(s);
      }
    if (shared.empty()) {
      order_step s{order_step::order, -1, 0};
      std::copy(p.shared, p.shared + 9, s.list.begin());
      shared.push_back(s);
    }
    m.push_back(shared.front());
  }
  return m;
}
