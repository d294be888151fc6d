#include "colour/colour_metrics.h"

#include <cstdio>

#include "colour/scan_data.h"

namespace {

int max3(int a, int b, int c) {
  int m = a > b ? a : b;
  return m > c ? m : c;
}

int min3(int a, int b, int c) {
  int m = a < b ? a : b;
  return m < c ? m : c;
}

}  // namespace

void set_rgb(int facelet, int red, int green, int blue) {
  sc_r[facelet] = red;
  sc_g[facelet] = green;
  sc_b[facelet] = blue;

  const int mx = max3(red, green, blue);
  const int mn = min3(red, green, blue);
  const int lum = (mx + mn) / 2;
  const int chroma = mx - mn;
  sc_l[facelet] = lum;
  // Grey, black and lightness that truncates to 0 carry no hue.
  if (lum <= 0 || chroma <= 0) {
    sc_h[facelet] = 0;
    sc_s[facelet] = 0;
    sc_sl[facelet] = 0;
    return;
  }

  // The hue scale stretches away from mx + mn = 300 on both sides, so very
  // dark and very bright readings get spread-out hues.
  const int k = lum <= 150 ? 600 - (mx + mn) : mx + mn;
  // (mx - channel) * k stays below mx * mx for readings up to 32767.
  const int dr = (mx - red) * k / chroma;
  const int dg = (mx - green) * k / chroma;
  const int db = (mx - blue) * k / chroma;

  int x;
  if (red == mx) {
    x = green == mn ? db + 1500 : 300 - dg;
  } else if (green == mx) {
    x = blue == mn ? dr + 300 : 900 - db;
  } else {
    x = red == mn ? dg + 900 : 1500 - dr;
  }
  // x + 300 can be negative: C++ division truncates toward zero, which is the
  // rounding wanted here. One correction only; a large k can leave h >= 300.
  int h = (x + 300) / 6;
  if (h < 0) {
    h += 300;
  } else if (h >= 300) {
    h -= 300;
  }

  sc_h[facelet] = h;
  sc_s[facelet] = chroma;
  sc_sl[facelet] = 300 * chroma / lum;
}

int clr_ratio(int p, int q) {
  if (p == q) return 0;
  // Only reachable with negative readings, which are outside the domain:
  // treat the pair as equal rather than divide by zero.
  if (p + q == 0) return 0;
  return 2000 * (p - q) / (p + q);
}

void set_facelet(int mode, int max, int maxr, int maxg, int maxb, int i, int& red, int& green,
                 int& blue) {
  red = r[i];
  green = g[i];
  blue = b[i];
  if (mode == 0) {
    // Multiply first, then divide: white balance to the overall maximum.
    red = max * red / maxr;
    green = max * green / maxg;
    blue = max * blue / maxb;
  }
  set_rgb(i, red, green, blue);
}

void set_colors(int mode, int max, int maxr, int maxg, int maxb) {
  for (int f = 0; f < 6; ++f) {
    std::printf("Face: %d ", f);
    for (int k = 0; k < 9; ++k) {
      int red, green, blue;
      set_facelet(mode, max, maxr, maxg, maxb, 9 * f + k, red, green, blue);
      std::printf("[%d,%d,%d]", red, green, blue);
    }
    std::printf("\n");
  }
}
