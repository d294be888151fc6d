/*
 * Keeps a face table whose entries read -1 until init_maps sets them, one per call.
 */
#include "cube/remap.h"

#include "cube/check.h"

remap::remap() {
  for (int f = 0; f < 6; ++f) fwd[f] = -1;
}

int remap::fmap(int f) const {
  KQ7_ASSERT(KQ7_FACE_OK(f));
  return fwd[f];
}

void remap::init_maps(int f, int r) {
  KQ7_ASSERT(KQ7_FACE_OK(f));
  KQ7_ASSERT(KQ7_FACE_OK(r));
  fwd[f] = r;
}
