// The robot's turning mistakes: their text on the command line, the moves the
// robot makes with each, and the first move each changes.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "sim/robot_sim.h"
#include "sim/turn_mistake.h"

namespace {

TEST(TurnMistake, SpecsRoundTripAndNonsenseIsRefused) {
  for (const char* text : {"none", "reverse:0", "reverse:5", "reverse-all", "half-as-quarter", "half-as-quarter:-1",
                           "quarter-as-half", "confuse:1:3", "swap:0:4", "skip:1", "stop:0", "stop:7"})
    EXPECT_EQ(turn_mistake_text(parse_turn_mistake(text)), text);
  // Direction 1 is the default and is left out when the text is written, so this spelling cannot
  // be in the round-trip list above.
  EXPECT_EQ(turn_mistake_text(parse_turn_mistake("half-as-quarter:1")), "half-as-quarter");
  // The two counts start differently: skip:n names the nth move from 1, so 0 is refused, while
  // stop:n keeps the first n moves, so 0 is valid and means none.
  for (const char* bad : {"", "reverse", "reverse:6", "reverse:-1", "reverse:1:2", "reverse-all:1", "half-as-quarter:2",
                          "confuse:1", "confuse:1:1", "confuse:1:6", "swap:2:2", "skip:0", "stop:-1", "stop:x",
                          "stop:3x", "turn:1", "reverse:"})
    EXPECT_THROW(parse_turn_mistake(bad), std::runtime_error) << bad;
}

TEST(TurnMistake, EachMistakeChangesTheMovesItNames) {
  // Face 1 turns both ways and face 4 makes a half and a quarter turn, so one list shows what each
  // kind of mistake changes and what it leaves alone.
  const std::vector<robot_move> told = parse_move_text("1:1 4:2 1:-1 3:1 4:-1");
  struct row {
    const char* text;
    const char* made;
    int first;  // -1: changes nothing
  };
  // The first changed move is counted from 0: skip:2 drops the move at index 1, and stop:3 keeps
  // indexes 0 to 2 and so changes index 3. Confuse works one way, so confuse:4:1 leaves face 1's
  // own moves alone, while swap:1:4 exchanges both. A skip or stop past the end of the five moves
  // changes nothing.
  const row rows[] = {
      {"none", "1:1 4:2 1:-1 3:1 4:-1", -1},
      {"reverse:1", "1:-1 4:2 1:1 3:1 4:-1", 0},
      {"reverse:4", "1:1 4:2 1:-1 3:1 4:1", 4},  // a half turn is the same either way
      {"reverse:2", "1:1 4:2 1:-1 3:1 4:-1", -1},
      {"reverse-all", "1:-1 4:2 1:1 3:-1 4:1", 0},
      {"half-as-quarter", "1:1 4:1 1:-1 3:1 4:-1", 1},
      {"half-as-quarter:-1", "1:1 4:-1 1:-1 3:1 4:-1", 1},
      {"quarter-as-half", "1:2 4:2 1:2 3:2 4:2", 0},
      {"confuse:3:0", "1:1 4:2 1:-1 0:1 4:-1", 3},
      {"confuse:4:1", "1:1 1:2 1:-1 3:1 1:-1", 1},
      {"swap:1:4", "4:1 1:2 4:-1 3:1 1:-1", 0},
      {"skip:2", "1:1 1:-1 3:1 4:-1", 1},
      {"skip:6", "1:1 4:2 1:-1 3:1 4:-1", -1},
      {"stop:3", "1:1 4:2 1:-1", 3},
      {"stop:0", "", 0},
      {"stop:5", "1:1 4:2 1:-1 3:1 4:-1", -1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    const turn_mistake m = parse_turn_mistake(r.text);
    EXPECT_EQ(moves_text(as_turned(m, told)), moves_text(parse_move_text(r.made)));
    const std::optional<int> first = first_changed(m, told);
    // Indexes are never negative, so -1 can stand for no change without hiding a real result.
    EXPECT_EQ(first.value_or(-1), r.first);
  }
}

TEST(TurnMistake, TheListHoldsEveryMistakeThatChangesSomething) {
  const std::vector<robot_move> told = parse_move_text("1:1 4:2 1:-1");
  std::vector<std::string> names;
  for (const turn_mistake& m : mistakes_for(told)) {
    EXPECT_TRUE(first_changed(m, told)) << turn_mistake_text(m);
    names.push_back(turn_mistake_text(m));
  }
  auto listed = [&](const char* s) { return std::find(names.begin(), names.end(), s) != names.end(); };
  // Only the face told to turn has to occur in the moves: confuse:4:5 is listed though face 5
  // never turns, and swap:0:4 needs just one of its two faces.
  for (const char* s : {"reverse:1", "reverse-all", "half-as-quarter", "half-as-quarter:-1", "quarter-as-half",
                        "confuse:1:0", "confuse:4:5", "swap:1:4", "swap:0:4", "skip:1", "skip:2", "stop:0", "stop:2"})
    EXPECT_TRUE(listed(s)) << s;
  // Changes nothing here, or is another mistake by another name (leaving out
  // the last move is stopping before it).
  for (const char* s : {"reverse:4", "reverse:2", "confuse:2:3", "swap:2:3", "skip:3", "stop:3"})
    EXPECT_FALSE(listed(s)) << s;
  // The order matters too: reverse:0 would change nothing in these moves, so the first entry is
  // the reversal of face 1.
  EXPECT_EQ(names.front(), "reverse:1");
}

}  // namespace
