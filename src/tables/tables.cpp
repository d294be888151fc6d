/*
 * Builds a stage's move table in memory and writes it to disk. The index of each solution is
 * worked out by turning a cube, so the order of the list does not matter. Index 0, the stage
 * already home, has no record, hence sz - 1 records and the offset i - 1.
 */
#include "tables/tables.h"

#include <cstdio>

#include "cube/check.h"
#include "cube/cube.h"
#include "cube/cube_map.h"
#include "solver/cube_idx.h"
#include "solver/mtab.h"
#include "solver/solve_map.h"
#include "tables/pieces.h"

namespace kq7t {

std::vector<unsigned char> make_table(int stage, const std::vector<solution>& sols) {
  int sz = sm.get_sz(stage);
  int rs = mtb[stage];
  std::vector<unsigned char> bytes(static_cast<size_t>(rs) * (sz - 1), 255);
  std::vector<bool> filled(sz, false);
  int count = 0;
  for (const solution& s : sols) {
    if (s.n == no_solution) continue;
    KQ7_ASSERT(1 <= s.n && s.n <= 2 * rs - 1);
    // The position the list solves: its inverse applied to the solved cube.
    cube c;
    // For a list A, B this turns B back first and then A, so that playing A, B brings the cube
    // home.
    for (int k = s.n - 1; k >= 0; --k) c.rot(move_face(s.mv[k]), -move_turn(s.mv[k]));
    cube_idx ci(c, cm.get_remap(0, 1));
    for (int t = 0; t < stage; ++t) KQ7_ASSERT(ci.index(t) == 0);
    int i = ci.index(stage);
    KQ7_ASSERT(0 < i && i < sz);
    KQ7_ASSERT(!filled[i]);
    filled[i] = true;
    ++count;
    int f[17], r[17];
    for (int k = 0; k < s.n; ++k) {
      f[k] = move_face(s.mv[k]);
      r[k] = move_turn(s.mv[k]);
    }
    mtab::encode(s.n, f, r, rs, &bytes[static_cast<size_t>(rs) * (i - 1)]);
  }
  // No index is filled twice, so this count proves that none from 1 to sz - 1 was left out.
  KQ7_ASSERT(count == sz - 1);
  return bytes;
}

bool write_table(const std::string& dir, int stage, const std::vector<unsigned char>& bytes) {
  std::string path = dir + "/stage" + std::to_string(stage) + ".bin";
  std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fclose(f) == 0 && ok;
  // The rename comes last, so a failed write or close leaves an existing table as it was.
  return ok && std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace kq7t
