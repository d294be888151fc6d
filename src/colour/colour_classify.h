#pragma once
// Colour classification: which of the six colours each scanned facelet shows,
// decided by ranking the metrics of colour_metrics.h, never by comparing with
// reference colours. A cube fixes the counts: one centre of each colour, four
// corner and four edge stickers of each colour. All sorts are stable.

class cube;

// Comparator cmp_fn (0..8) on facelets x and y: 1 when a sort must move y
// behind x, i.e. key(y) > key(x) for an ascending key, key(y) < key(x) for a
// descending one. Any other cmp_fn ends the process through error.
int compare_clrs(int cmp_fn, int x, int y);

// The key comparator cmp_fn (0..8) ranks facelet x by, as the current metrics
// give it, and whether it ranks larger keys first. Any other cmp_fn ends the
// process through error.
int clr_key(int cmp_fn, int x);
bool clr_key_descending(int cmp_fn);

// The comparators a strategy ranks with: white is the n first by white_cmp,
// of all 6n entries or, when white_half_cmp >= 0, of the 3n first by that
// comparator; the rest goes by hue_cmp; red against orange by red_orange_cmp
// (-1: the hue order stands).
struct strategy_plan {
  int white_half_cmp;
  int white_cmp;
  int hue_cmp;
  int red_orange_cmp;
};
strategy_plan plan_of(int strategy);

// Stable sort of v[first .. first + n - 1] (facelet indices) by comparator
// cmp_fn; entries outside the range are untouched.
void sort_clrs(int* v, int first, int n, int cmp_fn);

// Classifies the 6n facelets listed in v with strategy 0..11 into six groups
// of n, writing sc_clr for each; v is reordered.
void sort_colors(int* v, int strategy, int n);

// Classifies all 54 facelets with one strategy, updates clr_map and clr_chr
// and writes the stickers (face numbers) and centres (colour letters) of c.
void determine_colors(cube& c, int strategy);
