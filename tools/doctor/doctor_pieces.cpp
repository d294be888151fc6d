/*
 * Explains in words which corners and edges of a classified cube cannot exist. A first pass
 * matches every slot's colours to a real piece and remembers where each piece was first met; a
 * second pass then tests each slot against that record, so the first must cover all slots before
 * the second starts. Only pieces with a reason are returned, corners before edges.
 */
#include "doctor/doctor_pieces.h"

#include <string>

#include "colour/colour_names.h"
#include "cube/cube.h"
#include "cube/cube_map.h"
#include "doctor/doctor_words.h"
#include "solver/solve_map.h"

namespace {

// Why a piece is impossible, "" when it is not: s its stickers' face
// numbers; kind_found the piece its colours make (-1 none), where_found the
// slot it stands in, seen_at the first slot each piece was met in.
std::string why_impossible(const doctor_piece& p, const int* col, const std::vector<int>& s, int kind_found,
                           int where_found, const std::vector<int>& seen_at) {
  const char* kind = p.corner ? "corner" : "edge";
  std::vector<std::string> faces, names;
  for (std::size_t t = 0; t < p.faces.size(); ++t) {
    faces.push_back(std::to_string(p.faces[t]));
    names.push_back(colour_names[col[p.facelets[t]]]);
  }
  const std::string head = std::string(kind) + " at faces " + join(faces, "/") + " reads " + join(names, ", ") + ": ";
  const std::size_t n = s.size();
  // The tests run from the plainest fault on, and the later ones rely on the earlier: past these
  // two loops the colours are all different and no two are opposite.
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      if (s[i] == s[j]) return head + "two stickers of one colour on one " + kind;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      if (cm.adj[s[i]][s[j]] == 2)
        return head + names[i] + " and " + names[j] + " on one " + kind + ", but they are the colours of opposite faces";
  // Only a corner gets here: two different colours that are not opposite always make an edge,
  // while three can still run in the wrong direction. Returning here also keeps -1 from indexing
  // seen_at.
  if (kind_found < 0)
    return head + "its colours run the wrong way round, a mirror image of a real corner "
                  "(two of its stickers read in each other's place)";
  // With piece 4 in slots 2 and 5, seen_at[4] is 2, so slot 2 passes and only slot 5 is reported.
  if (seen_at[kind_found] != where_found) return head + "the same " + kind + " appears twice, so another one is missing";
  return "";
}

// Which corner and which edge each slot holds by its colours (-1 none),
// and the first slot each was met in.
struct pieces_found {
  std::vector<int> corner_seen = std::vector<int>(8, -1), edge_seen = std::vector<int>(12, -1);
  std::vector<int> corner_kind = std::vector<int>(8, -1), edge_kind = std::vector<int>(12, -1);
};

pieces_found find_pieces(const cube& c) {
  int corner_by[6][6], edge_by[6][6];
  for (int a = 0; a < 6; ++a)
    for (int z = 0; z < 6; ++z) corner_by[a][z] = edge_by[a][z] = -1;
  for (int k = 0; k < 8; ++k) corner_by[sm.cp0[k]][sm.cp1[k]] = k;
  for (int k = 0; k < 12; ++k) edge_by[sm.ep0[k]][sm.ep1[k]] = k;
  pieces_found f;
  for (int i = 0; i < 8; ++i) {
    const int loc[3] = {sm.cp0[i], sm.cp1[i], sm.cp2[i]};
    // A twisted corner starts its colours on another face, so all three starts are tried. Piece
    // (a, b, c) read as (b, c, a) matches at t = 2; read as (a, c, b) it matches at none.
    for (int t = 0; t < 3; ++t) {
      const int s0 = c.corner(loc[t], loc[(t + 1) % 3]);
      const int s1 = c.corner(loc[(t + 1) % 3], loc[(t + 2) % 3]);
      const int s2 = c.corner(loc[(t + 2) % 3], loc[t]);
      const int k = corner_by[s0][s1];
      if (k >= 0 && sm.cp2[k] == s2) f.corner_kind[i] = k;
    }
    if (f.corner_kind[i] >= 0 && f.corner_seen[f.corner_kind[i]] < 0) f.corner_seen[f.corner_kind[i]] = i;
  }
  for (int i = 0; i < 12; ++i) {
    const int e0 = sm.ep0[i], e1 = sm.ep1[i];
    const int s0 = c.edge(e0, e1), s1 = c.edge(e1, e0);
    // edge_by holds each edge in one direction only, so a flipped edge is found by the swapped
    // lookup.
    f.edge_kind[i] = edge_by[s0][s1] >= 0 ? edge_by[s0][s1] : edge_by[s1][s0];
    if (f.edge_kind[i] >= 0 && f.edge_seen[f.edge_kind[i]] < 0) f.edge_seen[f.edge_kind[i]] = i;
  }
  return f;
}

}  // namespace

std::vector<doctor_piece> impossible_pieces(const cube& c, const int* col) {
  std::vector<doctor_piece> out;
  const pieces_found found = find_pieces(c);
  for (int i = 0; i < 8; ++i) {
    doctor_piece p;
    p.corner = true;
    p.faces = {sm.cp0[i], sm.cp1[i], sm.cp2[i]};
    std::vector<int> s;
    for (int t = 0; t < 3; ++t) {
      const int f0 = p.faces[t], f1 = p.faces[(t + 1) % 3];
      // A facelet's number is nine times its face plus its place there: place 4 of face 2 is 22.
      p.facelets.push_back(9 * f0 + cm.corner(f0, f1));
      s.push_back(c.corner(f0, f1));
    }
    p.sentence = why_impossible(p, col, s, found.corner_kind[i], i, found.corner_seen);
    if (!p.sentence.empty()) out.push_back(p);
  }
  for (int i = 0; i < 12; ++i) {
    doctor_piece p;
    p.faces = {sm.ep0[i], sm.ep1[i]};
    p.facelets = {9 * p.faces[0] + cm.edge(p.faces[0], p.faces[1]), 9 * p.faces[1] + cm.edge(p.faces[1], p.faces[0])};
    const std::vector<int> s = {c.edge(p.faces[0], p.faces[1]), c.edge(p.faces[1], p.faces[0])};
    p.sentence = why_impossible(p, col, s, found.edge_kind[i], i, found.edge_seen);
    if (!p.sentence.empty()) out.push_back(p);
  }
  return out;
}
