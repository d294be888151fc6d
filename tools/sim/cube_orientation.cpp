#include "sim/cube_orientation.h"

#include "cube/check.h"
#include "cube/cube_map.h"

const int* orientation_faces_of(int o) {
  KQ7_ASSERT(0 <= o && o < orientation_count);
  // Face 0 goes to f0 = o / 4 and face 1 to the (o % 4)th neighbour of f0 in
  // face order, so that orientation 0 is (0, 1), the identity.
  const int f0 = o / 4;
  int k = o % 4;
  for (int f1 = 0; f1 < 6; ++f1)
    if (cm.adjacent(f0, f1) && k-- == 0) return cm.rm[f0][f1].fwd;
  return nullptr;
}

int facelet_in_orientation(int x, int o) {
  const int* fwd = orientation_faces_of(o);
  const int g = x / 9, pos = x % 9;
  const face_map& from = cm.fm[g];
  const face_map& to = cm.fm[fwd[g]];
  if (pos == 8) return 9 * fwd[g] + 8;
  // Edge 2k+1 faces ring neighbour k; corner (2k+2) mod 8 lies between ring
  // neighbours k and k+1 and is named by neighbour k.
  if (pos % 2) return 9 * fwd[g] + to.edge(fwd[from.dir((pos - 1) / 2)]);
  return 9 * fwd[g] + to.corner(fwd[from.dir((pos / 2 + 3) % 4)]);
}

net_letters net_in_orientation(const net_letters& l, int o) {
  net_letters out{};
  for (int x = 0; x < 54; ++x) out[facelet_in_orientation(x, o)] = l[x];
  return out;
}
