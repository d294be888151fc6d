#include "host/classify_scan.h"

#include <cstdio>

#include "colour/colour_classify.h"
#include "colour/colour_metrics.h"
#include "cube/cube.h"

classify_outcome classify_scan(cube& c, int maxr, int maxg, int maxb) {
  int max = maxr > maxg ? maxr : maxg;
  if (maxb > max) max = maxb;

  int last_legal = -1;
  for (int i = 0; i < 24; ++i) {
    // The metrics of attempts 0 and 12 serve the eleven attempts after them.
    if (i % 12 == 0) set_colors(i / 12, max, maxr, maxg, maxb);
    determine_colors(c, i % 12);
    if (c.valid_pieces()) {
      if (c.valid_positions()) {
        std::printf("Valid: %d\n", i);
        return {i, true, true};
      }
      last_legal = i;
    }
  }
  if (last_legal < 0) return {23, false, false};

  // No attempt passed both checks: fall back to the last one whose pieces
  // were legal, recomputing its metrics and colours.
  std::printf("Valid pieces: %d\n", last_legal);
  set_colors(last_legal / 12, max, maxr, maxg, maxb);
  determine_colors(c, last_legal % 12);
  return {last_legal, false, true};
}
