/*
 * Answers neighbour queries from a ring and position tables that start empty, so they must be
 * filled in first.
 */
#include "cube/face_map.h"

#include "cube/check.h"

face_map::face_map() : id(-1), ring{} {
  for (int f = 0; f < 6; ++f) {
    edge_pos[f] = -1;
    corner_pos[f] = -1;
  }
}

int face_map::dir(int d) const {
  KQ7_ASSERT(0 <= d && d < 4);
  return ring[d]->id;
}

int face_map::dir(int d, int r) const {
  int fd = -1;
  for (int k = 0; k < 4; ++k) {
    if (ring[k] != nullptr && ring[k]->id == d) {
      const face_map& n = *ring[k];
      for (int j = 0; j < 4; ++j) {
        // The mask wraps both ways: j = 3 with r = 1 gives 0, j = 0 with r = -1 gives 3.
        if (n.ring[j]->id == id) fd = n.ring[(j + r) & 3]->id;
      }
    }
  }
  KQ7_ASSERT(KQ7_FACE_OK(fd));
  return fd;
}

int face_map::edge(int f) const {
  KQ7_ASSERT(KQ7_FACE_OK(f));
  return edge_pos[f];
}

int face_map::corner(int f) const {
  KQ7_ASSERT(KQ7_FACE_OK(f));
  return corner_pos[f];
}
