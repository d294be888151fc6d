#include "colour/colour_classify.h"

#include "colour/colour_metrics.h"
#include "colour/colour_names.h"
#include "colour/scan_data.h"
#include "cube/check.h"
#include "cube/cube.h"
#include "host/error.h"

namespace {

// Colour numbers: the letter of colour c is colour_letters[c].
constexpr int red = 0;
constexpr int blue = 1;
constexpr int orange = 2;
constexpr int green = 3;
constexpr int white = 4;
constexpr int yellow = 5;

}  // namespace

int clr_key(int cmp_fn, int x) {
  switch (cmp_fn) {
    case 0: return sc_h[x];
    case 1: return sc_s[x];
    case 2:
    case 3: return sc_sl[x];
    case 4:
    case 5: return sc_l[x];
    case 6: return clr_ratio(sc_r[x], sc_g[x]);
    case 7: return clr_ratio(sc_r[x], sc_b[x]);
    case 8: return clr_ratio(sc_b[x], sc_g[x]);
    default: error("bad cmp_fn");
  }
}

bool clr_key_descending(int cmp_fn) { return cmp_fn == 3 || cmp_fn == 5 || cmp_fn >= 6; }

int compare_clrs(int cmp_fn, int x, int y) {
  const int kx = clr_key(cmp_fn, x);
  const int ky = clr_key(cmp_fn, y);
  // Ascending key: move y behind x when its key is larger.
  if (clr_key_descending(cmp_fn)) return ky < kx ? 1 : 0;
  return ky > kx ? 1 : 0;
}

strategy_plan plan_of(int strategy) {
  KQ7_ASSERT(0 <= strategy && strategy < 12);
  static constexpr int red_orange_cmp[6] = {-1, 6, 8, 7, 3, 4};
  return {strategy < 6 ? -1 : 5, 2, 0, red_orange_cmp[strategy % 6]};
}

void sort_clrs(int* v, int first, int n, int cmp_fn) {
  if (n < 2) return;
  // Bubble sort over a shrinking window: each pass runs from one below its
  // predecessor's lowest exchange to one above its highest. Only strictly
  // ordered neighbours are exchanged, so equal keys keep their order.
  int lo = first;
  int hi = first + n - 2;
  while (lo <= hi) {
    int new_lo = -1;
    int new_hi = -1;
    for (int j = lo; j <= hi; ++j) {
      if (compare_clrs(cmp_fn, v[j + 1], v[j]) == 1) {
        const int t = v[j];
        v[j] = v[j + 1];
        v[j + 1] = t;
        if (new_lo < 0) new_lo = j;
        new_hi = j;
      }
    }
    if (new_lo < 0) break;
    lo = new_lo - 1 < first ? first : new_lo - 1;
    hi = new_hi + 1 > first + n - 2 ? first + n - 2 : new_hi + 1;
  }
}

void sort_colors(int* v, int strategy, int n) {
  KQ7_ASSERT(0 <= strategy && strategy < 12);
  const strategy_plan p = plan_of(strategy);
  // White: the n least saturated, of all entries or of the brighter half.
  if (p.white_half_cmp < 0) {
    sort_clrs(v, 0, 6 * n, p.white_cmp);
  } else {
    sort_clrs(v, 0, 6 * n, p.white_half_cmp);
    sort_clrs(v, 0, 3 * n, p.white_cmp);
  }
  // The rest by hue: red, orange, yellow, green, blue.
  sort_clrs(v, n, 5 * n, p.hue_cmp);
  // Red against orange, by the strategy's own key.
  if (p.red_orange_cmp >= 0) sort_clrs(v, n, 2 * n, p.red_orange_cmp);

  static constexpr int group_colour[6] = {white, red, orange, yellow, green, blue};
  for (int grp = 0; grp < 6; ++grp) {
    for (int k = 0; k < n; ++k) sc_clr[v[grp * n + k]] = group_colour[grp];
  }
}

void determine_colors(cube& c, int strategy) {
  // Lists start face by face, reading by reading: with stable sorts this
  // starting order decides every tie.
  for (int f = 0; f < 6; ++f) clr_ord[f] = 9 * f + 8;
  sort_colors(clr_ord, strategy, 1);
  for (int f = 0; f < 6; ++f)
    for (int k = 0; k < 4; ++k) clr_ord[4 * f + k] = 9 * f + 2 * k;
  sort_colors(clr_ord, strategy, 4);
  for (int f = 0; f < 6; ++f)
    for (int k = 0; k < 4; ++k) clr_ord[4 * f + k] = 9 * f + 2 * k + 1;
  sort_colors(clr_ord, strategy, 4);

  // The centres got six different colours, so clr_map is a permutation.
  for (int f = 0; f < 6; ++f) clr_map[sc_clr[9 * f + 8]] = f;
  for (int col = 0; col < 6; ++col) clr_chr[clr_map[col]] = colour_letters[col];
  for (int f = 0; f < 6; ++f) {
    for (int k = 0; k < 8; ++k) c.sticker[f][k] = static_cast<unsigned char>(clr_map[sc_clr[9 * f + k]]);
    c.centre[f] = static_cast<unsigned char>(clr_chr[f]);
  }
}
