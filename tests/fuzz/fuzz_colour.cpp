// The colour arithmetic over the whole accepted reading range, 0..32767 per
// channel: the white balance of mode 0 and the metrics, against the same
// steps computed in 64-bit arithmetic (any 32-bit overflow would show as a
// difference, and UBSan reports it), with the facts the metrics must keep.
#include <cstddef>
#include <cstdint>

#include "colour/colour_metrics.h"
#include "colour/scan_data.h"
#include "fuzz_scratch.h"
#include "host/host_link.h"

namespace {

int64_t max3(int64_t a, int64_t b, int64_t c) { return a > b ? (a > c ? a : c) : (b > c ? b : c); }
int64_t min3(int64_t a, int64_t b, int64_t c) { return a < b ? (a < c ? a : c) : (b < c ? b : c); }

struct metrics {
  int64_t h, s, l, sl;
};

// The metric steps in 64 bits; C++ division truncates toward zero as the
// 32-bit form must.
metrics reference(int64_t r, int64_t g, int64_t b) {
  const int64_t mx = max3(r, g, b), mn = min3(r, g, b);
  const int64_t l = (mx + mn) / 2, c = mx - mn;
  if (l <= 0 || c <= 0) return {0, 0, l, 0};
  const int64_t k = l <= 150 ? 600 - (mx + mn) : mx + mn;
  const int64_t dr = (mx - r) * k / c, dg = (mx - g) * k / c, db = (mx - b) * k / c;
  int64_t x;
  if (r == mx) x = g == mn ? db + 1500 : 300 - dg;
  else if (g == mx) x = b == mn ? dr + 300 : 900 - db;
  else x = r == mn ? dg + 900 : 1500 - dr;
  int64_t h = (x + 300) / 6;
  if (h < 0) h += 300;
  else if (h >= 300) h -= 300;
  return {h, c, l, 300 * c / l};
}

// A channel value 0..max_reading from two bytes.
int reading(const uint8_t* d) { return (d[0] | d[1] << 8) & 0x7FFF; }

}  // namespace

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
    const int64_t er = mode == 0 ? int64_t{max} * red / maxr : red;
    const int64_t eg = mode == 0 ? int64_t{max} * green / maxg : green;
    const int64_t eb = mode == 0 ? int64_t{max} * blue / maxb : blue;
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
    const int64_t mx = max3(cr, cg, cb), mn = min3(cr, cg, cb);
    if (mx + mn <= 600) FUZZ_CHECK(0 <= sc_h[i] && sc_h[i] < 300);
  }
  const int ratio = clr_ratio(red, green);
  FUZZ_CHECK(-2000 <= ratio && ratio <= 2000);
  FUZZ_CHECK((ratio == 0) == (red == green || int64_t{2000} * (red - green) / (red + green) == 0));
  return 0;
}
