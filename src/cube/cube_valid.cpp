// Piece check: the 48 stickers form the 12 edges and the 8 corners, each once,
// corners in the turning order of the rings (no mirror images).
#include "cube/cube.h"
#include "cube/cube_map.h"

int cube::valid_pieces() {
  int ok = 1;
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 6; ++j) {
      if (!cm.adjacent(i, j)) continue;
      int c = cm.get_remap(i, j).fmap(5);
      bool edge_found = false;
      bool corner_found = false;
      for (int k = 0; k < 6; ++k) {
        for (int l = 0; l < 6; ++l) {
          if (!cm.adjacent(k, l)) continue;
          if (edge(k, l) == i && edge(l, k) == j) edge_found = true;
          int m = cm.get_remap(k, l).fmap(5);
          if (corner(k, l) == i && corner(l, m) == j && corner(m, k) == c) corner_found = true;
        }
      }
      if (!edge_found || !corner_found) ok = 0;
    }
  }
  return ok;
}
