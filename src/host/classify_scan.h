#pragma once
// The classification attempts of a solve request: two metric modes times
// twelve strategies, each result tested by the piece check and the
// arrangement check. Reads the scan arrays r, g, b; writes the stickers and
// centres of the cube.

class cube;

struct classify_outcome {
  // The attempt whose result the cube now holds: the accepted one, else the
  // last one with a legal set of pieces (redone), else 23.
  int attempt;
  // The cube passed both checks at that attempt.
  bool accepted;
  // The cube holds a legal set of pieces (true whenever accepted).
  bool pieces_legal;
};

// Runs attempts 0..23 on c with the channel maxima of the scan (each at least
// 1): set_colors(i / 12, ...) before attempts 0 and 12, determine_colors(c,
// i % 12), then valid_pieces and valid_positions. The first attempt passing
// both wins ("Valid: %d"); failing that the last attempt with legal pieces is
// recomputed ("Valid pieces: %d"); failing that c keeps attempt 23's result.
classify_outcome classify_scan(cube& c, int maxr, int maxg, int maxb);
