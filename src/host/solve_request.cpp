#include "host/solve_request.h"

#include <cstdio>

#include "host/host_link.h"

// Colour classification and the search are not part of the solver yet. Until
// they are, a request reads the scan (so a missing data file is still fatal),
// reports what it read, and answers honestly that no cube was recognised:
// response 7 with a dump in which no colour is assigned (centre bytes 0,
// sticker bytes 255, values no classified cube holds).

void prepare_solve_request() {}

int serve_solve_request() {
  const rgb_scan s = read_rgb_colors();
  std::printf("Scan: %d numbers, maxima %d %d %d, first bad reading %d\n", s.n_read, s.r_max,
              s.g_max, s.b_max, s.bad_facelet);
  std::puts("Colour classification not available");
  unsigned char centre[6] = {0, 0, 0, 0, 0, 0};
  unsigned char sticker[48];
  for (unsigned char& v : sticker) v = 255;
  write_cube(centre, sticker);
  std::puts("Scan error?");
  return 7;
}
