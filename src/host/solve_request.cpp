#include "host/solve_request.h"

#include <cstdio>

#include "colour/colour_metrics.h"
#include "colour/scan_data.h"
#include "cube/check.h"
#include "cube/cube.h"
#include "host/classify_scan.h"
#include "host/driver.h"
#include "host/host_link.h"
#include "host/scan_verdict.h"
#include "solver/mtab.h"

namespace {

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
  const scan_facts facts{s.n_read, s.bad_facelet, alike, f1, f2};
  const scan_refusal why = first_refusal(facts);
  const bool refused = why != scan_refusal::none;
  if (refused) {
    char line[80];
    refusal_line(facts, why, line, sizeof line);
    std::puts(line);
  }

  c.display();
  if (scan_response(refused, c.valid_pieces(), false) == 7) {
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

  const int rsp = scan_response(false, true, c.is_solved());
  if (rsp == 3) {
    std::puts("Solved");
    return rsp;
  }
  c.display();
  std::puts("Cube error?");
  return rsp;
}
