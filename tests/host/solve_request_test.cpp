// The centre test of a solve request: two centres whose metrics tie in
// either mode leave the colour ranking to the order of the list, so the scan
// is refused. Cases where only one mode ties come from a search over small
// readings with the maxima red 100, green 200, blue 200 (white balance
// doubles red).
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <utility>

#include "colour/scan_data.h"
#include "host/solve_request.h"

namespace {

struct rgb {
  int r, g, b;
};

struct alike_case {
  const char* name;
  std::array<rgb, 6> centre;  // faces 0..5
  std::optional<std::pair<int, int>> expected;
};

// Centres of the sensor model's palette: red, blue, orange, green, white, yellow.
constexpr rgb red{220, 60, 40}, blue{40, 60, 180}, orange{240, 130, 40}, green{50, 170, 80}, white{230, 230, 220},
    yellow{220, 220, 60};

TEST(CentresAlike, FindsTheFirstTiedPairInEitherMode) {
  const alike_case cases[] = {
      {"six colours", {red, blue, orange, green, white, yellow}, std::nullopt},
      {"all black", {rgb{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, std::pair{0, 1}},
      {"grey at any level", {red, rgb{90, 90, 90}, orange, green, rgb{200, 200, 200}, yellow}, std::pair{1, 4}},
      {"same reading twice", {red, blue, orange, yellow, white, yellow}, std::pair{3, 5}},
      {"first pair wins", {white, blue, white, blue, red, yellow}, std::pair{0, 2}},
      // Hue 132, saturation 525 raw; apart once red is doubled.
      {"tie in raw mode only", {red, rgb{10, 150, 20}, orange, blue, rgb{11, 160, 20}, yellow}, std::pair{1, 4}},
      // Apart raw; hue 136, saturation 400 once red is doubled.
      {"tie in white-balanced mode only", {red, rgb{12, 120, 40}, orange, blue, rgb{13, 130, 40}, yellow},
       std::pair{1, 4}},
      {"one count apart", {red, rgb{10, 150, 20}, orange, blue, rgb{10, 151, 20}, yellow}, std::nullopt},
  };
  for (const alike_case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int f = 0; f < 6; ++f) {
      r[9 * f + 8] = c.centre[f].r;
      g[9 * f + 8] = c.centre[f].g;
      b[9 * f + 8] = c.centre[f].b;
    }
    int f1 = -1, f2 = -1;
    const bool alike = centres_alike(100, 200, 200, f1, f2);
    EXPECT_EQ(alike, c.expected.has_value());
    if (c.expected) {
      EXPECT_EQ(std::pair(f1, f2), *c.expected);
    }
  }
}

}  // namespace
