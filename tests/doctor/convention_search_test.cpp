// Learning how the robot turned what it was told: each convention made on
// purpose on an answer is found again with the moves the robot made, its
// words say what to change, and a right turn or a cube turned by hand finds
// none.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "death_case.h"
#include "doctor/turning/convention_search.h"
#include "sim/random_cube.h"
#include "sim/robot_sim.h"

namespace {

// An answer of n random moves with every face and every turn value, and the
// cube it solves.
std::vector<robot_move> answer_of(std::mt19937_64& rng, int n, cube& before) {
  std::vector<robot_move> a;
  while (true) {
    std::vector<int> f(n), r(n);
    random_moves(rng, n, f.data(), r.data());
    a.clear();
    bool faces[6] = {}, turns[3] = {};
    for (int i = 0; i < n; ++i) {
      a.push_back({f[i], r[i]});
      faces[f[i]] = true;
      turns[turn_slot(r[i])] = true;
    }
    if (std::all_of(faces, faces + 6, [](bool b) { return b; }) && turns[0] && turns[1] && turns[2]) break;
  }
  before = cube();
  for (int i = n - 1; i >= 0; --i) before.rot(a[i].face, -a[i].turn);
  return a;
}

struct convention_row {
  const char* text;
  const char* words;  // a part of the sentence the builder must read
};

const convention_row rows[] = {
    {"faces:012345+turns:1,2,1", "on every face, turn -1 was made as 1"},
    {"faces:012345+turns:1,1,-1", "on every face, turn 2 was made as 1"},
    {"faces:012345+turns:-1,2,1", "on every face, turn 1 was made as -1 and -1 as 1"},
    {"faces:012345+turns:3:-1,2,1", "face 3 was turned the other way each time"},
    {"faces:012345+turns:1,1,-1+turns:4:-1,-1,1", "face 4: turn 1 was made as -1"},
    {"faces:013245", "the robot program numbers the faces its own way"},
    {"faces:103254", "the robot held the cube in another orientation while turning"},
    {"faces:345012", "the robot program numbers the faces its own way"},
    {"faces:123045", "the robot held the cube in another orientation while turning"},
    {"faces:012354+turns:-1,2,1", "the robot turned the mirror image of the cube (told face 4 it turned face 5 and "
                                  "told face 5 it turned face 4): a mirror image of the whole cube comes from the "
                                  "reading order, not the motors"},
    {"faces:250314+turns:1,-1,1+turns:0:-1,1,-1", "the robot program numbers the faces its own way"},
    {"faces:012345+turns:2:2,1,2", "face 2: turn "},
    {"faces:120345+turns:5:1,-1,1", "; and face 5: turn "},
};

TEST(ConventionSearch, FindsEachConventionMadeOnPurpose) {
  std::mt19937_64 rng(23);
  for (const convention_row& row : rows) {
    const move_convention c = parse_move_convention(row.text);
    for (int k = 0; k < 3; ++k) {
      cube before;
      const std::vector<robot_move> told = answer_of(rng, 18 + k, before);
      const std::vector<robot_move> made = as_made(c, told);
      cube after = before;
      apply_moves(after, made);
      SCOPED_TRACE(std::string(row.text) + " on " + moves_text(told));
      const std::vector<std::vector<robot_move>> answers = {told};
      const convention_search s = find_conventions(before, answers, after);
      const auto fit = std::find_if(s.fits.begin(), s.fits.end(), [&](const convention_fit& f) { return f.made == made; });
      ASSERT_NE(fit, s.fits.end());
      EXPECT_EQ(as_made(fit->convention, told).size(), made.size());
      EXPECT_TRUE(as_made(fit->convention, told) == made);
      const std::string words = convention_sentence(*fit, told);
      EXPECT_NE(words.find(row.words), std::string::npos) << words;
      EXPECT_NE(words.find("first mattered at move"), std::string::npos) << words;
    }
  }
}

TEST(ConventionSearch, FindsRandomConventions) {
  // Any relabelling with any shared turn map, and faces reversed on top.
  std::mt19937_64 rng(5);
  for (int k = 0; k < 12; ++k) {
    move_convention c;
    std::shuffle(c.face.begin(), c.face.end(), rng);
    std::array<int, 3> shared;
    for (int& t : shared) t = slot_turn[rng() % 3];
    for (int f = 0; f < 6; ++f) {
      c.turn[f] = shared;
      if (rng() % 4 == 0)
        for (int& t : c.turn[f]) t = t == 2 ? 2 : -t;
    }
    cube before;
    const std::vector<robot_move> told = answer_of(rng, 20, before);
    const std::vector<robot_move> made = as_made(c, told);
    cube after = before;
    apply_moves(after, made);
    SCOPED_TRACE(move_convention_text(c) + " on " + moves_text(told));
    const std::vector<std::vector<robot_move>> answers = {told};
    const convention_search s = find_conventions(before, answers, after);
    EXPECT_TRUE(std::any_of(s.fits.begin(), s.fits.end(), [&](const convention_fit& f) { return f.made == made; }));
  }
}

// Two things at once: each made on purpose on an answer in which both
// matter, found with the moves the robot made and both named.
struct two_row {
  const char* convention;
  const char* lost;  // a turning mistake on top ("none": two faces' own maps)
  const char* words[2];
};

const two_row two_rows[] = {
    {"faces:123045", "skip:7", {"held the cube in another orientation", "move 7 was left out"}},
    {"faces:312045+turns:-1,2,1", "stop:15", {"numbers the faces its own way", "stopped after 15 moves"}},
    {"faces:012345+turns:1,2,1", "skip:3", {"turn -1 was made as 1", "move 3 was left out"}},
    {"faces:012345+turns:2:-1,2,1", "skip:12", {"face 2 was turned the other way", "move 12 was left out"}},
    {"faces:012345+turns:3:-1,2,1+turns:1:1,1,-1", "none", {"face 3 was turned the other way", "face 1: turn 2 was made as 1"}},
    {"faces:012345+turns:0:1,2,1+turns:5:2,2,2", "none", {"face 0: turn -1 was made as 1", "face 5: turn 1 was made as 2"}},
};

// Answers in which every face but 4 has quarter and half turns.
std::vector<robot_move> rich_answer(std::mt19937_64& rng, int n, cube& before) {
  while (true) {
    const std::vector<robot_move> a = answer_of(rng, n, before);
    std::array<std::array<bool, 3>, 6> has{};
    for (const robot_move& m : a) has[m.face][turn_slot(m.turn)] = true;
    bool rich = true;
    for (int f = 0; f < 6; ++f) rich = rich && (f == 4 || ((has[f][0] || has[f][2]) && has[f][1]));
    if (rich) return a;
  }
}

TEST(ConventionSearch, NamesTwoThingsAtOnce) {
  std::mt19937_64 rng(41);
  for (const two_row& row : two_rows) {
    const move_convention c = parse_move_convention(row.convention);
    const turn_mistake lost = parse_turn_mistake(row.lost);
    // On some answers one convention alone gives the same cube (a move left
    // out between moves of its axis): the next answer is drawn, at most twice.
    cube before;
    std::vector<robot_move> told, made;
    convention_search s;
    for (int tries = 0; tries < 3 && !s.two_at_once; ++tries) {
      told = rich_answer(rng, 22, before);
      made = as_turned(lost, as_made(c, told));
      cube after = before;
      apply_moves(after, made);
      const std::vector<std::vector<robot_move>> answers = {told};
      s = find_conventions(before, answers, after);
    }
    SCOPED_TRACE(std::string(row.convention) + " " + row.lost + " on " + moves_text(told));
    EXPECT_TRUE(s.two_at_once);
    const auto fit = std::find_if(s.fits.begin(), s.fits.end(), [&](const convention_fit& f) { return f.made == made; });
    if (fit == s.fits.end()) {
      ADD_FAILURE() << "not found";
      continue;
    }
    const std::string words = convention_sentence(*fit, told);
    for (const char* w : row.words) EXPECT_NE(words.find(w), std::string::npos) << words;
  }
}

TEST(ConventionSearch, NothingFitsACubeTurnedByHand) {
  std::mt19937_64 rng(9);
  for (int k = 0; k < 3; ++k) {
    cube before;
    const std::vector<robot_move> told = answer_of(rng, 18, before);
    cube after = before;
    apply_moves(after, told);
    // One corner twisted by hand: no way of turning makes it.
    after = with_fault(after, sim_fault::twist);
    const std::vector<std::vector<robot_move>> answers = {told};
    EXPECT_TRUE(find_conventions(before, answers, after).fits.empty());
  }
}

TEST(ConventionSearch, TheClosestFitNamesTheConventionAndWhereItStops) {
  // Held a quarter turn off, one move left out and a face turned by hand
  // after it: nothing fits, the closest fit is the relabelling.
  std::mt19937_64 rng(12);
  cube before;
  const std::vector<robot_move> told = rich_answer(rng, 20, before);
  const move_convention c = parse_move_convention("faces:123045");
  std::vector<robot_move> made = as_turned({turn_kind::skip, 9, 0}, as_made(c, told));
  made.insert(made.begin() + 14, robot_move{2, 1});
  cube after = before;
  apply_moves(after, made);
  const std::vector<std::vector<robot_move>> answers = {told};
  const convention_search s = find_conventions(before, answers, after);
  ASSERT_TRUE(s.fits.empty());
  ASSERT_TRUE(s.closest.found);
  EXPECT_EQ(s.closest.convention.face, c.face);
  const std::string words = closest_sentence(s.closest, told);
  EXPECT_NE(words.find("held the cube in another orientation"), std::string::npos) << words;
  EXPECT_TRUE(s.closest.moves_fitting == 8 || s.closest.moves_fitting == 14) << words;
}

TEST(ConventionSearch, TheCapEndsTheSearchBetweenAnswers) {
  // Three candidates, the robot's own last: a cap one answer's search
  // reaches leaves it unsearched.
  std::mt19937_64 rng(17);
  cube before;
  const std::vector<robot_move> told = answer_of(rng, 18, before);
  const move_convention c = parse_move_convention("faces:012345+turns:1,2,1");
  cube after = before;
  apply_moves(after, as_made(c, told));
  std::vector<robot_move> other = told;
  std::swap(other[0], other[1]);
  const std::vector<std::vector<robot_move>> answers = {other, other, told};
  const convention_search all = find_conventions(before, answers, after);
  EXPECT_EQ(all.answers_searched, 3);
  ASSERT_FALSE(all.fits.empty());
  EXPECT_EQ(all.fits.front().answer, 2);
  const convention_search capped = find_conventions(before, answers, after, 1);
  EXPECT_EQ(capped.answers_searched, 1);
  EXPECT_LT(capped.endings, all.endings);
  EXPECT_TRUE(std::none_of(capped.fits.begin(), capped.fits.end(), [](const convention_fit& f) { return f.answer == 2; }));
}

TEST(ConventionSearch, TextsReadBack) {
  for (const convention_row& row : rows) {
    const move_convention c = parse_move_convention(row.text);
    EXPECT_EQ(parse_move_convention(move_convention_text(c)), c) << row.text;
  }
  for (const char* bad : {"faces:012344", "faces:01234", "turns:1,2", "turns:1,3,-1", "turns:6:1,2,-1", "spin"})
    EXPECT_THROW(parse_move_convention(bad), std::runtime_error) << bad;
}

TEST(ConventionSearchDeathTest, OnlyThreeTurnValues) {
  const death_case cases[] = {
      {"turn 0", [] { turn_slot(0); }, "turn == 1 || turn == 2 || turn == -1"},
      {"turn 3", [] { turn_slot(3); }, "turn == 1 || turn == 2 || turn == -1"},
  };
  for (const death_case& c : cases) EXPECT_DEATH(c.call(), literal_regex(c.text)) << c.name;
}

}  // namespace
