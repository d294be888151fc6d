// Colour classification: the six-centre example, tie order, the bad
// comparator, and count properties on seeded random readings.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "colour/colour_classify.h"
#include "colour/colour_metrics.h"
#include "colour/scan_data.h"
#include "cube/cube.h"
#include "sim/random_cube.h"
#include "sim/sensor_model.h"

namespace {

// Raw readings of six centres, faces 0..5: red, blue, orange, green, white,
// yellow.
constexpr int centre_rgb[6][3] = {{220, 60, 40},  {40, 60, 180},   {240, 130, 40},
                                  {50, 170, 80},  {230, 230, 220}, {220, 220, 60}};

// Every facelet of face f gets face f's centre reading: a solved cube.
void solved_scan(const int (&rgb)[6][3]) {
  for (int i = 0; i < n_facelets; ++i) {
    r[i] = rgb[i / 9][0];
    g[i] = rgb[i / 9][1];
    b[i] = rgb[i / 9][2];
  }
}

void raw_metrics() {
  for (int i = 0; i < n_facelets; ++i) set_rgb(i, r[i], g[i], b[i]);
}

std::string centres(const cube& c) {
  return std::string(reinterpret_cast<const char*>(c.centre), 6);
}

std::array<int, 6> map() { return {clr_map[0], clr_map[1], clr_map[2], clr_map[3], clr_map[4], clr_map[5]}; }

void expect_solved_stickers(const cube& c) {
  for (int f = 0; f < 6; ++f)
    for (int k = 0; k < 8; ++k) EXPECT_EQ(c.sticker[f][k], f) << "face " << f << " sticker " << k;
}

TEST(SortColors, SixCentres) {
  solved_scan(centre_rgb);
  raw_metrics();
  // Strategies 3 (red/blue ratio 1384 < 1428) and 4 (saturation 415 < 428)
  // call face 2 red; the others keep the hue order, which calls face 0 red.
  for (int strategy = 0; strategy < 12; ++strategy) {
    SCOPED_TRACE(strategy);
    const bool swapped = strategy % 6 == 3 || strategy % 6 == 4;
    int v[6] = {8, 17, 26, 35, 44, 53};
    sort_colors(v, strategy, 1);
    const std::array<int, 6> want_order =
        swapped ? std::array<int, 6>{44, 26, 8, 53, 35, 17} : std::array<int, 6>{44, 8, 26, 53, 35, 17};
    EXPECT_EQ((std::array<int, 6>{v[0], v[1], v[2], v[3], v[4], v[5]}), want_order);
    // white 4, red 0, orange 2, yellow 5, green 3, blue 1
    EXPECT_EQ(sc_clr[8], swapped ? 2 : 0);
    EXPECT_EQ(sc_clr[26], swapped ? 0 : 2);
    EXPECT_EQ(sc_clr[17], 1);
    EXPECT_EQ(sc_clr[35], 3);
    EXPECT_EQ(sc_clr[44], 4);
    EXPECT_EQ(sc_clr[53], 5);
  }
}

TEST(DetermineColors, SixCentresSolvedCube) {
  solved_scan(centre_rgb);
  raw_metrics();
  for (int strategy = 0; strategy < 12; ++strategy) {
    SCOPED_TRACE(strategy);
    const bool swapped = strategy % 6 == 3 || strategy % 6 == 4;
    cube c;
    c.mv_n = 3;
    determine_colors(c, strategy);
    EXPECT_EQ(map(), swapped ? (std::array<int, 6>{2, 1, 0, 3, 4, 5}) : (std::array<int, 6>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(centres(c), swapped ? "obrgwy" : "rbogwy");
    EXPECT_EQ(std::string(clr_chr, 6), centres(c));
    // Stickers hold face numbers, so red/orange swapped alike on centres and
    // stickers still gives a solved cube.
    expect_solved_stickers(c);
    EXPECT_EQ(c.mv_n, 3);
  }
}

TEST(DetermineColors, IdenticalReadingsKeepStartingOrder) {
  // All 54 readings alike: every sort keeps the starting order, so the
  // groups fall face by face: white, red, orange, yellow, green, blue.
  for (int v : {0, 1, 200, 32767}) {
    for (int i = 0; i < n_facelets; ++i) r[i] = g[i] = b[i] = v;
    raw_metrics();
    for (int strategy = 0; strategy < 12; ++strategy) {
      cube c;
      determine_colors(c, strategy);
      EXPECT_EQ(map(), (std::array<int, 6>{1, 5, 2, 4, 0, 3})) << v << " " << strategy;
      EXPECT_EQ(centres(c), "wroygb");
      expect_solved_stickers(c);
    }
  }
}

TEST(DetermineColors, IdenticalReadingsOfTwoFacesKeepFaceOrder) {
  // Face 2 reads exactly like face 0: whatever the strategy, face 0 (listed
  // first) stays ahead and is red.
  int rgb[6][3];
  std::copy(&centre_rgb[0][0], &centre_rgb[0][0] + 18, &rgb[0][0]);
  std::copy(centre_rgb[0], centre_rgb[0] + 3, rgb[2]);
  solved_scan(rgb);
  raw_metrics();
  for (int strategy = 0; strategy < 12; ++strategy) {
    cube c;
    determine_colors(c, strategy);
    EXPECT_EQ(centres(c), "rbogwy") << strategy;
    expect_solved_stickers(c);
  }
}

// The keys of the nine comparators and their order.
int key(int cmp_fn, int x) {
  switch (cmp_fn) {
    case 0: return sc_h[x];
    case 1: return sc_s[x];
    case 2: case 3: return sc_sl[x];
    case 4: case 5: return sc_l[x];
    case 6: return clr_ratio(sc_r[x], sc_g[x]);
    case 7: return clr_ratio(sc_r[x], sc_b[x]);
    default: return clr_ratio(sc_b[x], sc_g[x]);
  }
}
bool descending(int cmp_fn) { return cmp_fn == 3 || cmp_fn == 5 || cmp_fn >= 6; }

TEST(SortClrs, StableSortByKeyInsideTheWindowOnly) {
  // Small channel values give many equal keys, so stability is exercised.
  std::mt19937 gen(17);
  std::uniform_int_distribution<int> channel(0, 12);
  for (int round = 0; round < 300; ++round) {
    for (int i = 0; i < n_facelets; ++i) set_rgb(i, channel(gen), channel(gen), channel(gen));
    const int cmp_fn = round % 9;
    std::vector<int> v(30);
    for (int& x : v) x = std::uniform_int_distribution<int>(0, 53)(gen);
    const int first = std::uniform_int_distribution<int>(0, 29)(gen);
    const int n = std::uniform_int_distribution<int>(0, 30 - first)(gen);
    std::vector<int> want = v;
    std::stable_sort(want.begin() + first, want.begin() + first + n, [&](int x, int y) {
      return descending(cmp_fn) ? key(cmp_fn, x) > key(cmp_fn, y) : key(cmp_fn, x) < key(cmp_fn, y);
    });
    sort_clrs(v.data(), first, n, cmp_fn);
    ASSERT_EQ(v, want) << "cmp_fn " << cmp_fn << " first " << first << " n " << n;
  }
}

TEST(CompareClrsDeathTest, BadComparator) {
  set_rgb(0, 1, 2, 3);
  set_rgb(1, 3, 2, 1);
  EXPECT_EXIT(compare_clrs(9, 0, 1), testing::ExitedWithCode(1), "ERROR: bad cmp_fn");
  EXPECT_EXIT(compare_clrs(-1, 0, 1), testing::ExitedWithCode(1), "ERROR: bad cmp_fn");
  EXPECT_EXIT(clr_key(9, 0), testing::ExitedWithCode(1), "ERROR: bad cmp_fn");
}

// Random readings of every kind: whatever they are, each run assigns one
// centre, four corner and four edge stickers of each colour.
TEST(DetermineColors, CountsOnRandomReadings) {
  std::mt19937 gen(2024);
  for (int round = 0; round < 200; ++round) {
    const int hi = round % 4 == 0 ? 32767 : round % 4 == 1 ? 300 : round % 4 == 2 ? 3 : 1000;
    std::uniform_int_distribution<int> channel(0, hi);
    int maxr = 1, maxg = 1, maxb = 1;
    for (int i = 0; i < n_facelets; ++i) {
      r[i] = channel(gen);
      g[i] = channel(gen);
      b[i] = channel(gen);
      maxr = std::max(maxr, r[i]);
      maxg = std::max(maxg, g[i]);
      maxb = std::max(maxb, b[i]);
    }
    const int max = std::max({maxr, maxg, maxb});
    for (int mode = 0; mode < 2; ++mode) {
      testing::internal::CaptureStdout();
      set_colors(mode, max, maxr, maxg, maxb);
      testing::internal::GetCapturedStdout();
      for (int strategy = 0; strategy < 12; ++strategy) {
        SCOPED_TRACE(testing::Message() << "round " << round << " mode " << mode << " strategy " << strategy);
        cube c;
        determine_colors(c, strategy);
        int centre_count[6] = {}, corner_count[6] = {}, edge_count[6] = {};
        for (int f = 0; f < 6; ++f) {
          ++centre_count[sc_clr[9 * f + 8]];
          for (int k = 0; k < 8; ++k) ++(k % 2 ? edge_count : corner_count)[sc_clr[9 * f + k]];
        }
        int sticker_count[6] = {};
        for (int f = 0; f < 6; ++f)
          for (int k = 0; k < 8; ++k) ++sticker_count[c.sticker[f][k]];
        std::array<int, 6> m = map();
        std::sort(m.begin(), m.end());
        EXPECT_EQ(m, (std::array<int, 6>{0, 1, 2, 3, 4, 5}));
        std::string letters = centres(c);
        EXPECT_EQ(letters, std::string(clr_chr, 6));
        for (int col = 0; col < 6; ++col) {
          EXPECT_EQ(centre_count[col], 1);
          EXPECT_EQ(corner_count[col], 4);
          EXPECT_EQ(edge_count[col], 4);
          EXPECT_EQ(sticker_count[col], 8);
          // The centre of the face clr_map names has that colour.
          EXPECT_EQ(sc_clr[9 * clr_map[col] + 8], col);
          EXPECT_EQ(letters[clr_map[col]], "rbogwy"[col]);
        }
      }
    }
  }
}

int channel_max(const int* v) {
  int m = 1;
  for (int i = 0; i < n_facelets; ++i) m = std::max(m, v[i]);
  return m;
}

// A noiseless scan of a random legal cube, whatever colour each face shows, is read
// back exactly by strategy 0 in both metric modes.
TEST(DetermineColors, CleanScanReproducesTheCube) {
  std::mt19937_64 gen(7);
  for (int round = 0; round < 200; ++round) {
    const cube want = random_cube(gen);
    sensor_model m;
    if (round % 2) {
      std::shuffle(std::begin(m.face_colour), std::end(m.face_colour), gen);
    }
    load_scan(scan_cube(want, m));
    const int maxr = channel_max(r), maxg = channel_max(g), maxb = channel_max(b);
    for (int mode = 0; mode < 2; ++mode) {
      testing::internal::CaptureStdout();
      set_colors(mode, std::max({maxr, maxg, maxb}), maxr, maxg, maxb);
      testing::internal::GetCapturedStdout();
      cube c;
      determine_colors(c, 0);
      SCOPED_TRACE(testing::Message() << "round " << round << " mode " << mode);
      for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(c.centre[f], "rbogwy"[m.face_colour[f]]) << "face " << f;
        for (int k = 0; k < 8; ++k) ASSERT_EQ(c.sticker[f][k], want.sticker[f][k]) << f << "," << k;
      }
    }
  }
}

TEST(SortColorsDeathTest, StrategyOutOfRange) {
  int v[6] = {8, 17, 26, 35, 44, 53};
  EXPECT_DEATH(sort_colors(v, 12, 1), "0 <= strategy && strategy < 12");
  EXPECT_DEATH(sort_colors(v, -1, 1), "0 <= strategy && strategy < 12");
}

}  // namespace
