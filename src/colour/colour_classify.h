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

// Stable sort of v[first .. first + n - 1] (facelet indices) by comparator
// cmp_fn; entries outside the range are untouched.
void sort_clrs(int* v, int first, int n, int cmp_fn);

// Classifies the 6n facelets listed in v with strategy 0..11 into six groups
// of n, writing sc_clr for each; v is reordered.
void sort_colors(int* v, int strategy, int n);

// Classifies all 54 facelets with one strategy, updates clr_map and clr_chr
// and writes the stickers (face numbers) and centres (colour letters) of c.
void determine_colors(cube& c, int strategy);
