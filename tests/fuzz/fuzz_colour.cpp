// The colour arithmetic over the whole accepted reading range, 0..32767 per
// channel: the white balance of mode 0 and the metrics, against a reference
// written from the definition of the metrics rather than from their code:
// 128-bit arithmetic (any 32-bit overflow shows as a difference, and UBSan
// reports it), its own truncating division, and the hue cases as a turn of
// the wheel by the largest channel. The reference is held to the worked
// values of the definition at start-up; the facts the metrics must keep are
// checked besides.
#include <cstddef>
#include <cstdint>

#include "colour/colour_metrics.h"
#include "colour/scan_data.h"
#include "fuzz_scratch.h"
#include "host/host_link.h"

namespace {

using wide = __int128;

// a / b truncated toward zero, from the division of magnitudes.
wide div_trunc(wide a, wide b) {
  const wide q = (a < 0 ? -a : a) / (b < 0 ? -b : b);
  return (a < 0) != (b < 0) ? -q : q;
}

struct metrics {
  wide h, s, l, sl;
};

// The metrics of one reading by their definition. Channels 0, 1, 2 are red,
// green, blue; m is the first largest in that order and n, p the channels
// after and before it on the wheel. When n is the smallest the raw hue
// climbs from m's sector by p's distance, otherwise it falls by n's: red
// 1500 up / 300 down, green 300 / 900, blue 900 / 1500 on a wheel of 1800.
metrics reference(wide red, wide green, wide blue) {
  const wide c[3] = {red, green, blue};
  int m = 0;
  for (int k = 1; k < 3; ++k)
    if (c[k] > c[m]) m = k;
  wide mn = c[0];
  for (int k = 1; k < 3; ++k)
    if (c[k] < mn) mn = c[k];
  const wide mx = c[m];
  const wide l = div_trunc(mx + mn, 2), chroma = mx - mn;
  if (l <= 0 || chroma <= 0) return {0, 0, l, 0};
  const wide k = l <= 150 ? 600 - (mx + mn) : mx + mn;
  const int n = (m + 1) % 3, p = (m + 2) % 3;
  auto dist = [&](int ch) { return div_trunc((mx - c[ch]) * k, chroma); };
  const wide x = c[n] == mn ? (600 * m + 1500) % 1800 + dist(p) : 600 * m + 300 - dist(n);
  wide h = div_trunc(x + 300, 6);
  if (h < 0) h += 300;
  else if (h >= 300) h -= 300;
  return {h, chroma, l, div_trunc(300 * chroma, l)};
}

// The worked values of the definition: r, g, b, then lightness, chroma, hue,
// saturation.
const int worked[][7] = {
    {200, 40, 30, 115, 170, 42, 443},   {300, 0, 0, 150, 300, 50, 600},    {300, 300, 0, 150, 300, 100, 600},
    {0, 300, 0, 150, 300, 150, 600},    {0, 300, 300, 150, 300, 200, 600}, {0, 0, 300, 150, 300, 250, 600},
    {300, 0, 300, 150, 300, 0, 600},    {255, 0, 0, 127, 255, 57, 602},    {240, 120, 20, 130, 220, 69, 507},
    {400, 100, 50, 225, 350, 35, 466},  {1000, 20, 10, 505, 990, 234, 588}, {1000, 800, 800, 900, 200, 300, 66},
    {150, 150, 150, 150, 0, 0, 0},      {1, 0, 0, 0, 0, 0, 0},
};

// A channel value 0..max_reading from two bytes.
int reading(const uint8_t* d) { return (d[0] | d[1] << 8) & 0x7FFF; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (const auto& w : worked) {
    const metrics m = reference(w[0], w[1], w[2]);
    FUZZ_CHECK(m.l == w[3] && m.s == w[4] && m.h == w[5] && m.sl == w[6]);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 12) return 0;
  static_assert(max_reading == 0x7FFF, "two bytes cover the reading range");
  const int red = reading(data), green = reading(data + 2), blue = reading(data + 4);
  // Channel maxima as a scan gives them: at least 1 and at least the reading.
  auto at_least = [](int v, int m) { return v > m ? v : m; };
  const int maxr = at_least(at_least(reading(data + 6), red), 1);
  const int maxg = at_least(at_least(reading(data + 8), green), 1);
  const int maxb = at_least(at_least(reading(data + 10), blue), 1);
  const int max = at_least(at_least(maxr, maxg), maxb);

  const int i = size > 12 ? data[12] % n_facelets : 0;
  r[i] = red;
  g[i] = green;
  b[i] = blue;
  for (int mode = 0; mode < 2; ++mode) {
    int cr, cg, cb;
    set_facelet(mode, max, maxr, maxg, maxb, i, cr, cg, cb);
    // Each channel scaled so that its largest reading becomes the overall one.
    const wide er = mode == 0 ? div_trunc(wide{max} * red, maxr) : red;
    const wide eg = mode == 0 ? div_trunc(wide{max} * green, maxg) : green;
    const wide eb = mode == 0 ? div_trunc(wide{max} * blue, maxb) : blue;
    FUZZ_CHECK(cr == er && cg == eg && cb == eb);
    FUZZ_CHECK(0 <= cr && cr <= max && 0 <= cg && cg <= max && 0 <= cb && cb <= max);
    FUZZ_CHECK(sc_r[i] == cr && sc_g[i] == cg && sc_b[i] == cb);

    const metrics m = reference(cr, cg, cb);
    FUZZ_CHECK(sc_h[i] == m.h && sc_s[i] == m.s && sc_l[i] == m.l && sc_sl[i] == m.sl);
    FUZZ_CHECK(0 <= sc_l[i] && sc_l[i] <= max_reading);
    FUZZ_CHECK(0 <= sc_s[i] && sc_s[i] <= max_reading);
    // Saturation 300 * chroma / lightness: 600 for a pure colour, up to 900
    // where the lightness truncates (3, 0, 0).
    FUZZ_CHECK(0 <= sc_sl[i] && sc_sl[i] <= 900);
    // The hue scale stays within 300..600 up to mx + mn = 600, and the hue
    // within one turn of the wheel there; a brighter reading stretches it.
    const int mx = cr > cg ? (cr > cb ? cr : cb) : (cg > cb ? cg : cb);
    const int mn = cr < cg ? (cr < cb ? cr : cb) : (cg < cb ? cg : cb);
    if (mx + mn <= 600) FUZZ_CHECK(0 <= sc_h[i] && sc_h[i] < 300);
  }
  const int ratio = clr_ratio(red, green);
  FUZZ_CHECK(-2000 <= ratio && ratio <= 2000);
  FUZZ_CHECK(ratio == (red == green ? 0 : div_trunc(wide{2000} * (red - green), red + green)));
  return 0;
}
