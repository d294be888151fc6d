// The turning check: the 24 orientations of a net, and each turning mistake
// found again on cubes it was made on, seen in any orientation.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "colour/colour_names.h"
#include "death_case.h"
#include "sim/random_cube.h"
#include "sim/robot_sim.h"
#include "doctor/turning/turn_check.h"

namespace {

constexpr const char* letters = colour_letters;

net_letters net_of(const cube& c) {
  net_letters centres{};
  for (int f = 0; f < 6; ++f) centres[9 * f + 8] = letters[f];
  return letters_of(c, centres);
}

// A net read back as face numbers, each sticker the face whose centre shows its letter.
cube cube_of(const net_letters& n) {
  cube c;
  for (int f = 0; f < 6; ++f)
    for (int p = 0; p < 8; ++p)
      for (int g = 0; g < 6; ++g)
        if (n[9 * g + 8] == n[9 * f + p]) c.sticker[f][p] = static_cast<unsigned char>(g);
  return c;
}

TEST(TurnCheck, OrientationsAreTheTwentyFourTurnsOfTheWholeCube) {
  // Turning face f and then the whole cube is turning the whole cube and
  // then the face that took f's place, the same way round.
  std::mt19937_64 rng(3);
  const cube c = random_cube(rng);
  std::vector<net_letters> seen;
  for (int o = 0; o < orientation_count; ++o) {
    SCOPED_TRACE(o);
    const net_letters n = net_in_orientation(net_of(c), o);
    for (int f = 0; f < 6; ++f)
      for (int r : {1, 2, -1}) {
        cube turned = c;
        turned.rot(f, r);
        cube whole_first = cube_of(n);
        whole_first.rot(orientation_faces_of(o)[f], r);
        net_letters centres{};
        for (int g = 0; g < 6; ++g) centres[9 * g + 8] = n[9 * g + 8];
        ASSERT_EQ(letters_of(whole_first, centres), net_in_orientation(net_of(turned), o)) << f << ":" << r;
      }
    seen.push_back(n);
  }
  EXPECT_EQ(seen[0], net_of(c));
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
}

TEST(TurnCheckDeathTest, ThereAreOnlyTwentyFourOrientations) {
  const net_letters n = net_of(cube());
  const death_case cases[] = {
      {"orientation 24", [] { orientation_faces_of(24); }, "0 <= o && o < orientation_count"},
      {"orientation -1", [] { orientation_faces_of(-1); }, "0 <= o && o < orientation_count"},
      {"a net turned into orientation 24", [&] { net_in_orientation(n, 24); }, "0 <= o && o < orientation_count"},
  };
  for (const death_case& c : cases) EXPECT_DEATH(c.call(), literal_regex(c.text)) << c.name;
}

TEST(TurnCheck, FindsEachMistakeInAnyOrientation) {
  const char* names[] = {"reverse:0", "reverse:3", "reverse-all", "half-as-quarter", "half-as-quarter:-1",
                         "quarter-as-half", "confuse:2:5", "confuse:4:1", "swap:1:3", "skip:4", "stop:6", "stop:0"};
  std::mt19937_64 rng(11);
  for (const char* text : names) {
    const turn_mistake m = parse_turn_mistake(text);
    for (int seed = 0; seed < 5; ++seed) {
      SCOPED_TRACE(std::string(text) + " seed " + std::to_string(seed));
      // An answer of 12 random moves, with every face and both quarter and
      // half turns, solving the cube it was made from.
      std::vector<robot_move> answer;
      do {
        int f[12], r[12];
        random_moves(rng, 12, f, r);
        answer.clear();
        for (int i = 0; i < 12; ++i) answer.push_back({f[i], r[i]});
      } while (!first_changed(m, answer));
      cube before;
      for (int i = 11; i >= 0; --i) before.rot(answer[i].face, -answer[i].turn);
      cube after = before;
      apply_moves(after, as_turned(m, answer));
      const int o = static_cast<int>(rng() % orientation_count);
      const std::vector<std::vector<robot_move>> answers = {answer};
      const turn_check t = check_turning(before, net_of(before), answers, net_in_orientation(net_of(after), o));
      ASSERT_TRUE(t.orientation_found);
      EXPECT_EQ(t.orientation, o);
      EXPECT_FALSE(t.as_expected);
      EXPECT_EQ(t.expected, net_in_orientation(net_of(cube()), o));
      const auto fit = std::find_if(t.fits.begin(), t.fits.end(), [&](const turn_fit& x) { return x.mistake == m; });
      ASSERT_NE(fit, t.fits.end());
      // Where it first mattered: every move before it made as told, that one not.
      const std::vector<robot_move> made = as_turned(m, answer);
      for (int i = 0; i < fit->first_move; ++i)
        EXPECT_TRUE(made[i] == answer[i]) << i;
      const int k = fit->first_move;
      EXPECT_TRUE(k >= static_cast<int>(made.size()) || made[k] != answer[k]);
    }
  }
}

TEST(TurnCheck, ARightTurnFindsNothing) {
  // The answer made right, scanned in any orientation; one of several
  // candidate answers is enough.
  std::mt19937_64 rng(4);
  for (int k = 0; k < 50; ++k) {
    int f[15], r[15];
    random_moves(rng, 15, f, r);
    std::vector<robot_move> answer, other;
    for (int i = 0; i < 15; ++i) answer.push_back({f[i], r[i]});
    other = answer;
    other.pop_back();
    cube before;
    for (int i = 14; i >= 0; --i) before.rot(f[i], -r[i]);
    const int o = k % orientation_count;
    const std::vector<std::vector<robot_move>> answers = {other, answer};
    const turn_check t = check_turning(before, net_of(before), answers, net_in_orientation(net_of(cube()), o));
    EXPECT_TRUE(t.orientation_found);
    EXPECT_TRUE(t.as_expected);
    EXPECT_EQ(t.expected_answer, 1);
    EXPECT_TRUE(t.fits.empty());
  }
  // Centres that no orientation gives: nothing to compare.
  net_letters odd = net_of(cube());
  std::swap(odd[8], odd[17]);
  const std::vector<std::vector<robot_move>> none = {{}};
  EXPECT_FALSE(check_turning(cube(), net_of(cube()), none, odd).orientation_found);
}

}  // namespace
