// The colour-sensor model: palette, colour permutation, gains, centre offset,
// noise, clamping, seeds and the palette file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "colour/scan_data.h"
#include "cube/cube.h"
#include "sim/sensor_model.h"

namespace {

// Compares exactly, so it suits only scans without random spread or noise. The index i is 9 * face
// + position.
void expect_reading(const sensor_scan& s, int i, sensor_rgb want) {
  EXPECT_EQ(s.r[i], want.r) << "facelet " << i;
  EXPECT_EQ(s.g[i], want.g) << "facelet " << i;
  EXPECT_EQ(s.b[i], want.b) << "facelet " << i;
}

// The readings written out in the later tests are worked from these numbers, so a change to the
// palette changes them too. The index is the colour, not the face.
TEST(SensorModel, DefaultPalette) {
  const sensor_palette p = default_palette();
  const sensor_rgb want[6] = {{220, 60, 40}, {40, 60, 180}, {240, 130, 40},
                              {50, 170, 80}, {230, 230, 220}, {220, 220, 60}};
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(p.colour[c].r, want[c].r);
    EXPECT_EQ(p.colour[c].g, want[c].g);
    EXPECT_EQ(p.colour[c].b, want[c].b);
  }
}

TEST(SensorModel, CleanScanShowsTheColourOfTheStickersFace) {
  cube c;
  // Stickers hold the number of the face they belong to; face_colour turns that into a palette
  // index during the scan.
  c.sticker[0][3] = 4;  // a sticker of face 0 carrying face 4's colour
  c.sticker[5][0] = 1;
  sensor_model m;
  // No face keeps its own number here, so a scan that ignored face_colour would be wrong at every
  // facelet.
  const int perm[6] = {3, 5, 0, 1, 2, 4};
  for (int f = 0; f < 6; ++f) m.face_colour[f] = perm[f];
  const sensor_scan s = scan_cube(c, m);
  const sensor_palette p = default_palette();
  for (int f = 0; f < 6; ++f) {
    for (int k = 0; k < 9; ++k) {
      int shown = f;
      if (f == 0 && k == 3) shown = 4;
      if (f == 5 && k == 0) shown = 1;
      expect_reading(s, 9 * f + k, p.colour[perm[shown]]);
    }
  }
  expect_reading(s, 3, {240, 130, 40});  // face 4 shows colour 2, orange
  expect_reading(s, 8, {50, 170, 80});   // face 0's centre: colour 3, green

  // The loaded arrays keep the scan's index: 53 is 9 * 5 + 8, the centre of face 5.
  load_scan(s);
  EXPECT_EQ(r[3], 240);
  EXPECT_EQ(g[8], 170);
  EXPECT_EQ(b[53], 220);  // face 5 shows colour 4, white
}

TEST(SensorModel, BrightnessCentreOffsetAndClamping) {
  cube c;
  sensor_model m;
  m.brightness = 2.5;
  m.centre_offset = {-600, 7, 0};
  sensor_scan s = scan_cube(c, m);
  expect_reading(s, 0, {550, 150, 100});   // red sticker
  expect_reading(s, 8, {0, 157, 100});     // red centre: offset, clamped at 0
  expect_reading(s, 44, {0, 582, 550});    // white centre

  m.brightness = 200.0;  // 220 * 200 = 44000 is past the largest reading
  m.centre_offset = {0, 0, 0};
  s = scan_cube(c, m);
  // Each channel is clamped by itself: red stops at the limit while 60 * 200 and 40 * 200 come
  // through unchanged.
  expect_reading(s, 0, {32767, 12000, 8000});
  expect_reading(s, 36, {32767, 32767, 32767});
}

TEST(SensorModel, SeedsGainsAndNoise) {
  cube c;
  sensor_model m;
  m.face_spread = 0.1;
  m.facelet_spread = 0.05;
  m.noise = 8.0;
  m.seed = 42;
  const sensor_scan a = scan_cube(c, m);
  // The same seed must give the same scan on a second call, so no random state may carry over from
  // one scan to the next.
  const sensor_scan a2 = scan_cube(c, m);
  m.seed = 43;
  const sensor_scan bb = scan_cube(c, m);
  int same_as_a2 = 0, same_as_b = 0;
  double sum_dev = 0;
  const sensor_palette p = default_palette();
  for (int i = 0; i < 54; ++i) {
    same_as_a2 += a.r[i] == a2.r[i] && a.g[i] == a2.g[i] && a.b[i] == a2.b[i];
    same_as_b += a.r[i] == bb.r[i] && a.g[i] == bb.g[i] && a.b[i] == bb.b[i];
    // The default face_colour leaves face f with colour f, so i / 9 picks the palette entry. The
    // two spreads multiply to at most 1.1 * 1.05 = 1.155, and the extra 50 allows over six
    // standard deviations of noise.
    const sensor_rgb base = p.colour[i / 9];
    // Gains within +-15.5 %, noise a few standard deviations at most.
    EXPECT_NEAR(a.r[i], base.r, 0.16 * base.r + 50) << i;
    EXPECT_NEAR(a.g[i], base.g, 0.16 * base.g + 50) << i;
    EXPECT_NEAR(a.b[i], base.b, 0.16 * base.b + 50) << i;
    sum_dev += std::abs(a.r[i] - base.r) + std::abs(a.g[i] - base.g) + std::abs(a.b[i] - base.b);
  }
  EXPECT_EQ(same_as_a2, 54);
  // A few facelets may agree by chance under different seeds, so a small number is tolerated.
  EXPECT_LT(same_as_b, 5);
  EXPECT_GT(sum_dev / 162, 3.0);  // the model does perturb the readings

  // Heavy noise on a dark scan never leaves the reading range.
  m.brightness = 0.05;
  // Brightness 0.05 shrinks the palette values to between 2 and 12, so this noise pushes many
  // readings below zero. The count of zeros shows that the lower clamp was really used.
  m.noise = 100.0;
  const sensor_scan d = scan_cube(c, m);
  int zeros = 0;
  for (int i = 0; i < 54; ++i) {
    for (int v : {d.r[i], d.g[i], d.b[i]}) {
      EXPECT_GE(v, 0);
      EXPECT_LE(v, sensor_max_reading);
      zeros += v == 0;
    }
  }
  EXPECT_GT(zeros, 20);
}

std::string write_temp(const std::string& name, const std::string& text) {
  const std::string path = testing::TempDir() + name;
  // The temporary stream closes at the end of this statement, so the text is written out before
  // the path is handed to a reader.
  std::ofstream(path) << text;
  return path;
}

TEST(ReadPalette, NamesLettersCommentsAndErrors) {
  sensor_palette p = default_palette();
  std::string err;
  const std::string good = write_temp("good_palette.txt",
                                      "# measured at 2 cm\n"
                                      "red 300 80 60   # brighter red\n"
                                      "\n"
                                      "  y 250 240 90\n");
  // A colour may be given by name or by letter, and values above 255 are allowed, since the limit
  // is the largest sensor reading.
  ASSERT_TRUE(read_palette(good, p, err)) << err;
  EXPECT_EQ(p.colour[0].r, 300);
  EXPECT_EQ(p.colour[0].b, 60);
  EXPECT_EQ(p.colour[5].g, 240);
  EXPECT_EQ(p.colour[1].b, 180);  // blue not named: unchanged

  const struct {
    const char* text;
    const char* want;
  } bad[] = {
      {"red 1 2\n", ":1:"},
      {"\npurple 1 2 3\n", ":2:"},
      {"red 1 2 3 4\n", ":1:"},
      {"white -1 2 3\n", ":1:"},
      {"blue 1 2 40000\n", ":1:"},
  };
  for (const auto& c : bad) {
    sensor_palette q = default_palette();
    const std::string path = write_temp("bad_palette.txt", c.text);
    EXPECT_FALSE(read_palette(path, q, err)) << c.text;
    EXPECT_NE(err.find(c.want), std::string::npos) << err;
    EXPECT_EQ(q.colour[0].r, 220);  // a failed read changes nothing
  }
  EXPECT_FALSE(read_palette(testing::TempDir() + "no_such_palette.txt", p, err));
  EXPECT_NE(err.find("cannot open"), std::string::npos);
}

}  // namespace
