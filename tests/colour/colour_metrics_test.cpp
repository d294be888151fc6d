// Colour metrics: the worked values, the reading lines, and readings at the
// edge of the domain (run under the sanitizer preset for overflow).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "colour/colour_metrics.h"
#include "colour/scan_data.h"

namespace {

// One row: the reading r, g, b, then the expected lightness, chroma, hue and saturation. The rows
// fit l = (max + min) / 2, s = max - min and sl = 300 * s / l, all truncated: 200, 40, 30 gives
// 230 / 2 = 115, 170 and 51000 / 115 = 443. Where l is 0, sl is 0 as well.
struct rgb_case {
  int r, g, b;
  int l, s, h, sl;
};

TEST(SetRgb, WorkedValues) {
  const rgb_case cases[] = {
      {200, 40, 30, 115, 170, 42, 443},    {300, 0, 0, 150, 300, 50, 600},
      {300, 300, 0, 150, 300, 100, 600},   {0, 300, 0, 150, 300, 150, 600},
      {0, 300, 300, 150, 300, 200, 600},   {0, 0, 300, 150, 300, 250, 600},
      {300, 0, 300, 150, 300, 0, 600},     {255, 0, 0, 127, 255, 57, 602},
      {240, 120, 20, 130, 220, 69, 507},   {400, 100, 50, 225, 350, 35, 466},
      {1000, 20, 10, 505, 990, 234, 588},  // negative raw hue, truncated, one +300
      {1000, 800, 800, 900, 200, 300, 66}, // one -300 correction leaves 300
      {150, 150, 150, 150, 0, 0, 0},       // grey
      {1, 0, 0, 0, 0, 0, 0},               // lightness truncates to 0
      {32767, 0, 0, 16383, 32767, 5461, 600},  // very bright red: hue far out
      // Channel ties follow the case order: red before green before blue.
      {300, 0, 300, 150, 300, 0, 600},     {0, 300, 300, 150, 300, 200, 600},
      // Six cube centres (raw readings).
      {220, 60, 40, 130, 180, 49, 415},    {40, 60, 180, 110, 140, 254, 381},
      {240, 130, 40, 140, 200, 70, 428},   {50, 170, 80, 110, 120, 152, 327},
      {230, 230, 220, 225, 10, 100, 13},   {220, 220, 60, 140, 160, 100, 342},
  };
  for (const rgb_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
    // Every row reuses facelet 7, so a metric that was not rewritten would show the previous row's
    // value: grey 150 must bring the hue back from 300 to 0.
    set_rgb(7, c.r, c.g, c.b);
    EXPECT_EQ(sc_r[7], c.r);
    EXPECT_EQ(sc_g[7], c.g);
    EXPECT_EQ(sc_b[7], c.b);
    EXPECT_EQ(sc_l[7], c.l);
    EXPECT_EQ(sc_s[7], c.s);
    EXPECT_EQ(sc_h[7], c.h);
    EXPECT_EQ(sc_sl[7], c.sl);
  }
}

TEST(SetRgb, WritesOnlyItsFacelet) {
  set_rgb(3, 1, 2, 3);
  set_rgb(4, 200, 40, 30);
  EXPECT_EQ(sc_r[3], 1);
  EXPECT_EQ(sc_h[4], 42);
  // Rewriting facelet 3 after facelet 4 shows that a later call leaves its neighbour's metrics
  // alone.
  set_rgb(3, 0, 0, 300);
  EXPECT_EQ(sc_h[3], 250);
  EXPECT_EQ(sc_h[4], 42);
  EXPECT_EQ(sc_sl[4], 443);
}

// The wanted values fit 2000 * (p - q) / (p + q), truncated toward zero: 30, 40 gives -20000 / 70
// = -285. The sign tells which reading is larger, and a zero sum gives 0.
TEST(ClrRatio, WorkedValues) {
  struct {
    int p, q, want;
  } const cases[] = {
      {200, 40, 1333}, {40, 200, -1333}, {200, 30, 1478}, {30, 40, -285},
      {5, 5, 0},       {0, 0, 0},        {0, 7, -2000},   {7, 0, 2000},
      {32767, 0, 2000}, {32767, 32766, 0}, {1, 32767, -1999},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(clr_ratio(c.p, c.q), c.want) << c.p << "," << c.q;
  }
}

TEST(ClrRatio, NegativeSumZeroIsGuarded) {
  // Outside the domain (negative reading), but must not divide by zero.
  EXPECT_EQ(clr_ratio(-3, 3), 0);
}

// Gives all facelets the same raw reading in the global arrays that set_colors works from; a test
// then overwrites single entries.
void fill_readings(int red, int green, int blue) {
  for (int i = 0; i < n_facelets; ++i) {
    r[i] = red;
    g[i] = green;
    b[i] = blue;
  }
}

// Returns what set_colors prints. The metrics stay behind in the sc_ arrays, so a caller must fill
// r, g and b first and can check both results afterwards.
std::string run_set_colors(int mode, int max, int maxr, int maxg, int maxb) {
  testing::internal::CaptureStdout();
  set_colors(mode, max, maxr, maxg, maxb);
  return testing::internal::GetCapturedStdout();
}

// Mode 0 multiplies each channel by max / channel maximum: green 40 * 400 / 250 = 64, blue 30 *
// 400 / 200 = 60, while red already has the overall maximum and stays 200.
TEST(SetColors, WhiteBalanceScalesEachChannelToTheOverallMaximum) {
  fill_readings(400, 250, 200);
  r[0] = 200;
  g[0] = 40;
  b[0] = 30;
  std::string out = run_set_colors(0, 400, 400, 250, 200);
  EXPECT_EQ(out.substr(0, 19), "Face: 0 [200,64,60]");
  EXPECT_EQ(sc_r[0], 200);
  EXPECT_EQ(sc_g[0], 64);
  EXPECT_EQ(sc_b[0], 60);
  EXPECT_EQ(sc_r[53], 400);
  EXPECT_EQ(sc_g[53], 400);
  EXPECT_EQ(sc_b[53], 400);

  // The second run does not refill the readings, so it also shows that balancing left r, g and b
  // untouched.
  out = run_set_colors(1, 400, 400, 250, 200);
  EXPECT_EQ(out.substr(0, 19), "Face: 0 [200,40,30]");
  EXPECT_EQ(sc_g[0], 40);
  EXPECT_EQ(sc_h[0], 42);
  EXPECT_EQ(sc_g[53], 250);
  // Any mode other than 0 keeps the raw readings.
  EXPECT_EQ(run_set_colors(7, 400, 400, 250, 200), out);
}

TEST(SetColors, SixLinesOfNineTriples) {
  for (int i = 0; i < n_facelets; ++i) {
    r[i] = i;
    g[i] = 100 + i;
    b[i] = 600 * i;
  }
  std::string want;
  for (int f = 0; f < 6; ++f) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "Face: %d ", f);
    want += buf;
    for (int k = 0; k < 9; ++k) {
      const int i = 9 * f + k;
      std::snprintf(buf, sizeof buf, "[%d,%d,%d]", i, 100 + i, 600 * i);
      want += buf;
    }
    want += "\n";
  }
  // The maxima belong to facelet 53: 53, 153 and 600 * 53 = 31800, which stays inside the domain.
  // Mode 1 prints the readings unscaled.
  EXPECT_EQ(run_set_colors(1, 31800, 53, 153, 31800), want);
  for (int i = 0; i < n_facelets; ++i) {
    EXPECT_EQ(sc_b[i], 600 * i);
  }
}

// Readings at the edge of the domain 0..32767: every metric stays in its
// range and nothing divides by zero or overflows (the sanitizer build aborts
// on signed overflow).
TEST(SetColors, EdgeOfDomain) {
  const std::vector<int> levels = {0, 1, 2, 3, 149, 150, 151, 299, 300, 301, 16383, 32766, 32767};
  std::vector<int> triples;
  for (int x : levels)
    for (int y : levels)
      for (int z : levels) triples.insert(triples.end(), {x, y, z});
  const int n_triples = static_cast<int>(triples.size()) / 3;
  // The 13 levels give 2197 triples, taken one cube of 54 at a time. The last cube starts at 2160
  // and has only 37 left, so the index wraps to the first triples.
  for (int start = 0; start < n_triples; start += n_facelets) {
    // Starting at 1 keeps the divisor of mode 0 above zero: in the first cube every red reading is
    // 0. Taking the maxima per cube also keeps a scaled reading at or below max.
    int maxr = 1, maxg = 1, maxb = 1;
    for (int i = 0; i < n_facelets; ++i) {
      const int t = (start + i) % n_triples;
      r[i] = triples[3 * t];
      g[i] = triples[3 * t + 1];
      b[i] = triples[3 * t + 2];
      if (r[i] > maxr) maxr = r[i];
      if (g[i] > maxg) maxg = g[i];
      if (b[i] > maxb) maxb = b[i];
    }
    int max = maxr > maxg ? maxr : maxg;
    if (maxb > max) max = maxb;
    for (int mode = 0; mode < 2; ++mode) {
      run_set_colors(mode, max, maxr, maxg, maxb);
      for (int i = 0; i < n_facelets; ++i) {
        ASSERT_GE(sc_r[i], 0);
        ASSERT_LE(sc_r[i], 32767);
        ASSERT_GE(sc_l[i], 0);
        ASSERT_LE(sc_l[i], 32767);
        ASSERT_GE(sc_s[i], 0);
        ASSERT_LE(sc_s[i], 32767);
        // The bound of 900 below is reached by 3, 0, 0, where l truncates to 1 and s is 3. Hue has
        // no bound here, as it can run far past 300.
        ASSERT_GE(sc_sl[i], 0);
        // Chroma is at most 2 * lightness + 1 (lightness truncates).
        ASSERT_LE(sc_sl[i], 900);
        ASSERT_LE(sc_s[i], 2 * sc_l[i] + 1);
      }
    }
  }
}

TEST(SetColors, UniformExtremes) {
  for (int v : {0, 1, 32767}) {
    fill_readings(v, v, v);
    // A black cube still needs maxima of at least 1. Otherwise the maxima equal the reading, so
    // both modes must return v unchanged.
    const int m = v > 1 ? v : 1;
    for (int mode = 0; mode < 2; ++mode) {
      run_set_colors(mode, m, m, m, m);
      for (int i = 0; i < n_facelets; ++i) {
        EXPECT_EQ(sc_r[i], v);
        EXPECT_EQ(sc_h[i], 0);
        EXPECT_EQ(sc_s[i], 0);
        EXPECT_EQ(sc_sl[i], 0);
        EXPECT_EQ(sc_l[i], v);
      }
    }
  }
}

}  // namespace
