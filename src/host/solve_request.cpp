#include "host/solve_request.h"

#include <cstdio>

#include "colour/colour_metrics.h"
#include "colour/scan_data.h"
#include "cube/check.h"
#include "cube/cube.h"
#include "host/classify_scan.h"
#include "host/driver.h"
#include "host/host_link.h"
#include "solver/mtab.h"

namespace {

constexpr int scan_count = 3 * n_facelets;  // 162 numbers

// The working cube lives for the whole run; it is created on the first call,
// which the preparation makes.
cube& working_cube() {
  static cube c;
  return c;
}

int max3(int a, int b, int c) {
  int m = a > b ? a : b;
  return m > c ? m : c;
}

}  // namespace

void prepare_solve_request() {
  for (int s = 0; s < 4; ++s) mt[s].init(s);
  working_cube();
}

bool centres_alike(int maxr, int maxg, int maxb, int& f1, int& f2) {
  const int max = max3(maxr, maxg, maxb);
  for (int mode = 0; mode < 2; ++mode) {
    int hue[6];
    int sat[6];
    for (int f = 0; f < 6; ++f) {
      const int i = 9 * f + 8;
      int red, green, blue;  // the channels of the metric run of this mode
      set_facelet(mode, max, maxr, maxg, maxb, i, red, green, blue);
      hue[f] = sc_h[i];
      sat[f] = sc_sl[i];
    }
    for (int a = 0; a < 6; ++a)
      for (int z = a + 1; z < 6; ++z)
        if (hue[a] == hue[z] && sat[a] == sat[z]) {
          f1 = a;
          f2 = z;
          return true;
        }
  }
  return false;
}

int serve_solve_request() {
  cube& c = working_cube();
  const rgb_scan s = read_rgb_colors();

  // The centre test runs on the readings before the attempts overwrite the
  // metrics; its line is logged after them.
  int f1 = -1;
  int f2 = -1;
  const bool alike = centres_alike(s.r_max, s.g_max, s.b_max, f1, f2);

  classify_scan(c, s.r_max, s.g_max, s.b_max);

  // A scan the solver did not read in full, or whose readings it had to
  // replace, or whose centres it cannot tell apart, is never searched: the
  // classification could have made any cube of it, the solved one included.
  bool refused = true;
  if (s.n_read < scan_count) {
    std::printf("Scan incomplete: %d of 162 numbers\n", s.n_read);
  } else if (s.bad_facelet >= 0) {
    std::printf("Scan out of range: facelet %d\n", s.bad_facelet);
  } else if (alike) {
    std::printf("Scan ambiguous: centres %d and %d read alike\n", f1, f2);
  } else {
    refused = false;
  }

  c.display();
  if (refused || !c.valid_pieces()) {
    write_cube(c.centre, &c.sticker[0][0]);
    std::puts("Scan error?");
    return 7;
  }

  c.solve(solve_time_ms);

  // Prove the list on the scanned cube.
  const int n = c.mv_n;
  KQ7_ASSERT(0 <= n && n <= cube::max_moves);
  int face[cube::max_moves];
  int turn[cube::max_moves];
  for (int i = 0; i < n; ++i) {
    face[i] = c.mv_f[i];
    turn[i] = c.mv_r[i];
  }
  for (int i = 0; i < n; ++i) c.rot(face[i], turn[i]);
  write_moves(n, face, turn);

  if (c.is_solved()) {
    std::puts("Solved");
    return 3;
  }
  c.display();
  std::puts("Cube error?");
  return 5;
}
