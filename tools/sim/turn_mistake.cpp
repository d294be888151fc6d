/*
 * Models a robot that carries out a list of moves wrongly in one consistent way. as_turned is the
 * definition of each mistake: it maps the moves told to the moves made, and first_changed compares
 * the two. mistakes_for builds the candidates for a given list and uses first_changed to drop
 * those that would not show. The parser, turn_mistake_text and turn_mistake_sentence share the
 * meaning of a and b, which depends on the kind: a face, a direction or a move count.
 */
#include "sim/turn_mistake.h"

#include <stdexcept>

#include "sim/mistake_words.h"

namespace {

// One row per kind, read by both the parser and turn_mistake_text, so a name or parameter count is
// changed in one place. half-as-quarter has 0 here although it accepts a direction, because both
// functions treat that optional word separately.
struct kind_entry {
  turn_kind k;
  std::string_view name;
  int params;  // numbers after the name
};
constexpr kind_entry kinds[] = {
    {turn_kind::none, "none", 0},          {turn_kind::reverse, "reverse", 1},
    {turn_kind::reverse_all, "reverse-all", 0}, {turn_kind::half_as_quarter, "half-as-quarter", 0},
    {turn_kind::quarter_as_half, "quarter-as-half", 0}, {turn_kind::confuse, "confuse", 2},
    {turn_kind::swap, "swap", 2},          {turn_kind::skip, "skip", 1},
    {turn_kind::stop, "stop", 1},
};

const kind_entry& entry_of(turn_kind k) {
  for (const kind_entry& e : kinds)
    if (e.k == k) return e;
  throw std::logic_error("unknown turning mistake");
}

// Sets no range; the caller checks the value, since the limits depend on the kind.
int number(std::string_view w, std::string_view text) {
  const std::optional<int> v = whole_number(w);
  if (!v) throw std::runtime_error("not a turning mistake \"" + std::string(text) + "\"");
  return *v;
}

// A half turn ends the same in both directions, so 2 stays 2; negating it would give -2, which is
// not a turn used here.
int other_way(int turn) { return turn == 2 ? 2 : -turn; }

}  // namespace

turn_mistake parse_turn_mistake(std::string_view text) {
  const std::vector<std::string_view> words = split_words(text, ':');
  const auto bad = [&] { return std::runtime_error("not a turning mistake \"" + std::string(text) + "\""); };
  for (const kind_entry& e : kinds) {
    if (e.name != words[0]) continue;
    turn_mistake m{e.k, 0, 0};
    if (e.k == turn_kind::half_as_quarter) {
      // The quarter turn's direction: clockwise unless ":-1" says otherwise.
      if (words.size() > 2) throw bad();
      m.a = words.size() == 2 ? number(words[1], text) : 1;
      if (m.a != 1 && m.a != -1) throw bad();
      return m;
    }
    // The count must match exactly, so missing and surplus words are both refused, and words[1]
    // and words[2] exist when read below.
    if (static_cast<int>(words.size()) != 1 + e.params) throw bad();
    if (e.params >= 1) m.a = number(words[1], text);
    if (e.params >= 2) m.b = number(words[2], text);
    const bool faces = e.k == turn_kind::reverse || e.k == turn_kind::confuse || e.k == turn_kind::swap;
    if (faces && (m.a < 0 || m.a > 5)) throw bad();
    // The kinds with two parameters are confuse and swap, and both need two different faces.
    if (e.params == 2 && (m.b < 0 || m.b > 5 || m.a == m.b)) throw bad();
    // skip names a move counted from 1, while stop gives the number of moves made, so stop:0 is
    // valid and means that none was made.
    if (e.k == turn_kind::skip && m.a < 1) throw bad();
    if (e.k == turn_kind::stop && m.a < 0) throw bad();
    return m;
  }
  throw bad();
}

std::string turn_mistake_text(const turn_mistake& m) {
  const kind_entry& e = entry_of(m.kind);
  std::string s(e.name);
  // Clockwise is the parser's default and is left out, so "half-as-quarter:1" comes back as
  // "half-as-quarter".
  if (m.kind == turn_kind::half_as_quarter) return m.a == -1 ? s + ":-1" : s;
  for (int i = 0; i < e.params; ++i) {
    s += ':';
    s += std::to_string(i == 0 ? m.a : m.b);
  }
  return s;
}

std::vector<robot_move> as_turned(const turn_mistake& m, std::span<const robot_move> told) {
  std::vector<robot_move> out;
  const int n = static_cast<int>(told.size());
  for (int i = 0; i < n; ++i) {
    robot_move v = told[i];
    switch (m.kind) {
      case turn_kind::none: break;
      case turn_kind::reverse:
        if (v.face == m.a) v.turn = other_way(v.turn);
        break;
      case turn_kind::reverse_all: v.turn = other_way(v.turn); break;
      case turn_kind::half_as_quarter:
        // m.a is the direction here, 1 or -1, not a face.
        if (v.turn == 2) v.turn = m.a;
        break;
      case turn_kind::quarter_as_half: v.turn = 2; break;
      case turn_kind::confuse:
        // Works one way: turns meant for m.b still go to m.b, so that face gets both sets of
        // turns.
        if (v.face == m.a) v.face = m.b;
        break;
      case turn_kind::swap:
        // The else matters: with two separate tests, a face changed from m.a to m.b would be
        // changed straight back.
        if (v.face == m.a) v.face = m.b;
        else if (v.face == m.b) v.face = m.a;
        break;
      case turn_kind::skip:
        // Goes on with the next move of the outer loop, past the push_back. i counts from 0 and
        // m.a from 1, so skip:2 leaves out told[1].
        if (i + 1 == m.a) continue;
        break;
      case turn_kind::stop:
        // With stop:2 the moves at i = 0 and 1 have been stored when i = 2 returns. A count at or
        // beyond the list's length changes nothing.
        if (i >= m.a) return out;
        break;
    }
    out.push_back(v);
  }
  return out;
}

// Returns an index from 0 into told, the first place where the two lists differ, which need not be
// the move left out: for 0:1 0:1 1:1 with skip:1 the lists first differ at index 1. made is never
// longer than told, so walking told covers both.
std::optional<int> first_changed(const turn_mistake& m, std::span<const robot_move> told) {
  const std::vector<robot_move> made = as_turned(m, told);
  const int n = static_cast<int>(told.size());
  for (int i = 0; i < n; ++i) {
    if (i >= static_cast<int>(made.size())) return i;
    if (made[i] != told[i]) return i;
  }
  return std::nullopt;
}

// Builds 55 candidates that do not depend on the length, then n - 1 skips and n stops, so 94 for
// 20 moves before the filter. An empty list yields no candidates, as nothing can differ.
std::vector<turn_mistake> mistakes_for(std::span<const robot_move> told) {
  std::vector<turn_mistake> all;
  for (int f = 0; f < 6; ++f) all.push_back({turn_kind::reverse, f, 0});
  all.push_back({turn_kind::reverse_all, 0, 0});
  all.push_back({turn_kind::half_as_quarter, 1, 0});
  all.push_back({turn_kind::half_as_quarter, -1, 0});
  all.push_back({turn_kind::quarter_as_half, 0, 0});
  for (int a = 0; a < 6; ++a)
    for (int b = a + 1; b < 6; ++b) all.push_back({turn_kind::swap, a, b});
  for (int a = 0; a < 6; ++a)
    for (int b = 0; b < 6; ++b)
      if (a != b) all.push_back({turn_kind::confuse, a, b});
  // Leaving out the last move is stopping before it: that one is a stop.
  const int n = static_cast<int>(told.size());
  for (int k = 1; k < n; ++k) all.push_back({turn_kind::skip, k, 0});
  for (int k = 0; k < n; ++k) all.push_back({turn_kind::stop, k, 0});
  std::vector<turn_mistake> out;
  // Drops, for example, reverse for a face that is not turned or makes half turns alone. Two
  // mistakes with the same effect on this list both stay: if face 0 is turned and face 1 is not,
  // swap:0:1 and confuse:0:1 give the same moves.
  for (const turn_mistake& m : all)
    if (first_changed(m, told)) out.push_back(m);
  return out;
}

std::string turn_mistake_sentence(const turn_mistake& m) {
  const std::string a = std::to_string(m.a), b = std::to_string(m.b);
  switch (m.kind) {
    case turn_kind::none: return "no mistake";
    case turn_kind::reverse:
      return "face " + a + " was turned the other way each time: turn 1 is a quarter turn clockwise as seen "
             "from outside the face; reverse the direction of face " + a + "'s turns in the robot program";
    case turn_kind::reverse_all:
      return "every face was turned the other way: turn 1 is a quarter turn clockwise as seen from outside the "
             "face; reverse the direction of all turns in the robot program";
    case turn_kind::half_as_quarter:
      return std::string("half turns (turn 2) were made as one quarter turn ") +
             (m.a == 1 ? "clockwise" : "counter-clockwise") + ": make turn 2 two quarter turns";
    case turn_kind::quarter_as_half:
      return "quarter turns (turn 1 and -1) were made as half turns: make them one quarter turn";
    case turn_kind::confuse:
      return "told to turn face " + a + ", the robot turned face " + b +
             ": check which face the robot program turns for face " + a;
    case turn_kind::swap:
      return "faces " + a + " and " + b + " were turned in each other's place: check which face the robot "
             "program turns for faces " + a + " and " + b;
    case turn_kind::skip:
      return "move " + a + " was left out: check that the robot program makes every move of the answer";
    case turn_kind::stop:
      return "the robot stopped after " + a + (m.a == 1 ? " move" : " moves") +
             ": check that the robot program reads the move count and makes all the moves";
  }
  // Reached just for a value outside the listed kinds, as each case returns.
  return "?";
}
