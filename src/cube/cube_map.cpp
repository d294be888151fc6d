/*
 * Builds the cube geometry from face_rings in dependency order: rings first, then sticker
 * positions, adjacency and the 24 orientations, all read through those rings. The accessors then
 * look up the stored results.
 */
#include "cube/cube_map.h"

#include "cube/check.h"

cube_map::cube_map() {
  for (int f = 0; f < 6; ++f) {
    fm[f].id = f;
    // Links point into this object's own fm, so the faces must stay where they are.
    for (int k = 0; k < 4; ++k) fm[f].ring[k] = &fm[face_rings[f][k]];
  }
  for (int f = 0; f < 6; ++f) {
    for (int k = 0; k < 4; ++k) {
      int d = fm[f].dir(k);
      // Edges are odd, corners even: for face 0, neighbour 5 has k = 3, giving edge 7 and corner
      // 0.
      fm[f].edge_pos[d] = 2 * k + 1;
      fm[f].corner_pos[d] = (2 * k + 2) % 8;
    }
  }
  // Start as opposite; the loops below overwrite same and neighbouring faces, leaving face 2 for
  // face 0.
  for (int a = 0; a < 6; ++a)
    for (int b = 0; b < 6; ++b) adj[a][b] = 2;

  // Each orientation sends the face reached by a walk (r1, r2) from the
  // pair (0, 1) to the face reached by the same walk from (f0, f1).
  for (int f0 = 0; f0 < 6; ++f0) {
    adj[f0][f0] = 0;
    for (int k = 0; k < 4; ++k) {
      int f1 = fm[f0].dir(k);
      adj[f0][f1] = 1;
      for (int r1 = 0; r1 < 4; ++r1) {
        int fr2 = fm[0].dir(1, r1);
        int ff2 = fm[f0].dir(f1, r1);
        for (int r2 = 0; r2 < 4; ++r2) {
          int fr3 = fm[1].dir(fr2, r2);
          int ff3 = fm[f1].dir(ff2, r2);
          if (f0 == 0 && f1 == 1) KQ7_ASSERT(fr3 == ff3);
          rm[f0][f1].init_maps(fr3, ff3);
        }
      }
    }
  }
}

int cube_map::dir(int f, int d) const {
  KQ7_ASSERT(KQ7_FACE_OK(f));
  return fm[f].dir(d);
}

int cube_map::edge(int f0, int f) const {
  KQ7_ASSERT(KQ7_FACE_OK(f0));
  return fm[f0].edge(f);
}

int cube_map::corner(int f0, int f) const {
  KQ7_ASSERT(KQ7_FACE_OK(f0));
  return fm[f0].corner(f);
}

bool cube_map::adjacent(int f0, int f1) const {
  KQ7_ASSERT(KQ7_FACE_OK(f0));
  KQ7_ASSERT(KQ7_FACE_OK(f1));
  return adj[f0][f1] == 1;
}

// The constructor fills only neighbouring pairs, hence the map checks.
remap& cube_map::get_remap(int f0, int f1) {
  KQ7_ASSERT(KQ7_FACE_OK(f0));
  KQ7_ASSERT(KQ7_FACE_OK(f1));
  remap& r = rm[f0][f1];
  KQ7_ASSERT(r.fmap(0) == f0);
  KQ7_ASSERT(r.fmap(1) == f1);
  return r;
}
