#include "doctor/doctor_pieces.h"

#include <string>

#include "colour/colour_names.h"
#include "cube/cube.h"
#include "cube/cube_map.h"
#include "doctor/doctor_words.h"
#include "solver/solve_map.h"

std::vector<doctor_piece> impossible_pieces(const cube& c, const int* col) {
  std::vector<doctor_piece> out;
  int corner_by[6][6], edge_by[6][6];
  for (int a = 0; a < 6; ++a)
    for (int z = 0; z < 6; ++z) corner_by[a][z] = edge_by[a][z] = -1;
  for (int k = 0; k < 8; ++k) corner_by[sm.cp0[k]][sm.cp1[k]] = k;
  for (int k = 0; k < 12; ++k) edge_by[sm.ep0[k]][sm.ep1[k]] = k;

  auto describe = [&](doctor_piece& p, const std::vector<int>& s, int kind_found, int where_found,
                      const std::vector<int>& seen_at) {
    const char* kind = p.corner ? "corner" : "edge";
    std::vector<std::string> faces, names;
    for (std::size_t t = 0; t < p.faces.size(); ++t) {
      faces.push_back(std::to_string(p.faces[t]));
      names.push_back(colour_names[col[p.facelets[t]]]);
    }
    std::string head = std::string(kind) + " at faces " + join(faces, "/") + " reads " + join(names, ", ") + ": ";
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = i + 1; j < n; ++j)
        if (s[i] == s[j]) {
          p.sentence = head + "two stickers of one colour on one " + kind;
          return;
        }
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = i + 1; j < n; ++j)
        if (cm.adj[s[i]][s[j]] == 2) {
          p.sentence = head + names[i] + " and " + names[j] + " on one " + kind +
                       ", but they are the colours of opposite faces";
          return;
        }
    if (kind_found < 0) {
      p.sentence = head + "its colours run the wrong way round, a mirror image of a real corner "
                          "(two of its stickers read in each other's place)";
      return;
    }
    if (seen_at[kind_found] != where_found) {
      p.sentence = head + "the same " + kind + " appears twice, so another one is missing";
      return;
    }
  };

  std::vector<int> corner_seen(8, -1), edge_seen(12, -1);
  std::vector<int> corner_kind(8, -1), edge_kind(12, -1);
  for (int i = 0; i < 8; ++i) {
    const int loc[3] = {sm.cp0[i], sm.cp1[i], sm.cp2[i]};
    for (int t = 0; t < 3; ++t) {
      const int s0 = c.corner(loc[t], loc[(t + 1) % 3]);
      const int s1 = c.corner(loc[(t + 1) % 3], loc[(t + 2) % 3]);
      const int s2 = c.corner(loc[(t + 2) % 3], loc[t]);
      const int k = corner_by[s0][s1];
      if (k >= 0 && sm.cp2[k] == s2) corner_kind[i] = k;
    }
    if (corner_kind[i] >= 0 && corner_seen[corner_kind[i]] < 0) corner_seen[corner_kind[i]] = i;
  }
  for (int i = 0; i < 12; ++i) {
    const int e0 = sm.ep0[i], e1 = sm.ep1[i];
    const int s0 = c.edge(e0, e1), s1 = c.edge(e1, e0);
    edge_kind[i] = edge_by[s0][s1] >= 0 ? edge_by[s0][s1] : edge_by[s1][s0];
    if (edge_kind[i] >= 0 && edge_seen[edge_kind[i]] < 0) edge_seen[edge_kind[i]] = i;
  }
  for (int i = 0; i < 8; ++i) {
    doctor_piece p;
    p.corner = true;
    p.faces = {sm.cp0[i], sm.cp1[i], sm.cp2[i]};
    std::vector<int> s;
    for (int t = 0; t < 3; ++t) {
      const int f0 = p.faces[t], f1 = p.faces[(t + 1) % 3];
      p.facelets.push_back(9 * f0 + cm.corner(f0, f1));
      s.push_back(c.corner(f0, f1));
    }
    describe(p, s, corner_kind[i], i, corner_seen);
    if (!p.sentence.empty()) out.push_back(p);
  }
  for (int i = 0; i < 12; ++i) {
    doctor_piece p;
    p.faces = {sm.ep0[i], sm.ep1[i]};
    p.facelets = {9 * p.faces[0] + cm.edge(p.faces[0], p.faces[1]), 9 * p.faces[1] + cm.edge(p.faces[1], p.faces[0])};
    std::vector<int> s = {c.edge(p.faces[0], p.faces[1]), c.edge(p.faces[1], p.faces[0])};
    describe(p, s, edge_kind[i], i, edge_seen);
    if (!p.sentence.empty()) out.push_back(p);
  }
  return out;
}
