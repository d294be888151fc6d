/*
 * Reads a move convention from text, writes it back, applies it to a list of moves and tests which
 * kind of face relabelling it holds. Parsing starts from the identity and lets the words overwrite
 * parts of it from left to right, so a later word wins. Writing leaves out an identity turn map,
 * and what it writes for a parsed convention parses back to an equal one.
 */
#include "sim/move_convention.h"

#include <algorithm>
#include <stdexcept>

#include "cube/check.h"
#include "sim/cube_orientation.h"

int turn_slot(int turn) {
  KQ7_ASSERT(turn == 1 || turn == 2 || turn == -1);
  return turn == 1 ? 0 : turn == 2 ? 1 : 2;
}

std::vector<robot_move> as_made(const move_convention& c, std::span<const robot_move> told) {
  std::vector<robot_move> out;
  out.reserve(told.size());
  // The turn is looked up under the told face, not the face that gets turned. After "turns:1,2,1",
  // a told turn of -1 falls in slot 2 and is made as 1.
  for (const robot_move& m : told) out.push_back({c.face[m.face], c.turn[m.face][turn_slot(m.turn)]});
  return out;
}

bool faces_are_rotation(const std::array<int, 6>& face) {
  for (int o = 0; o < orientation_count; ++o)
    if (std::equal(face.begin(), face.end(), orientation_faces_of(o))) return true;
  return false;
}

bool faces_are_mirror(const std::array<int, 6>& face) {
  // A mirror in the plane between faces 4 and 5 exchanges them and keeps the
  // others: every mirror image is a rotation after it.
  std::array<int, 6> m = face;
  std::swap(m[4], m[5]);
  return faces_are_rotation(m);
}

namespace {

std::runtime_error bad(std::string_view text) {
  return std::runtime_error("not a move convention \"" + std::string(text) + "\"");
}

std::array<int, 3> turns_of(std::string_view w, std::string_view text) {
  std::array<int, 3> t{};
  std::size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t comma = w.find(',', pos);
    // A comma must follow the first two values and not the third: "1,2" fails at i = 1, "1,2,1,2"
    // at i = 2.
    if ((i < 2) != (comma != std::string_view::npos)) throw bad(text);
    const std::string_view v = w.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
    if (v == "1") t[i] = 1;
    else if (v == "2") t[i] = 2;
    else if (v == "-1") t[i] = -1;
    else throw bad(text);
    pos = comma + 1;
  }
  return t;
}

}  // namespace

move_convention parse_move_convention(std::string_view text) {
  move_convention c;
  std::size_t pos = 0;
  // The <= lets an empty last word reach the throw, so an empty text or a trailing '+' is refused.
  while (pos <= text.size()) {
    const std::size_t plus = text.find('+', pos);
    const std::string_view w = text.substr(pos, plus == std::string_view::npos ? std::string_view::npos : plus - pos);
    if (w.starts_with("faces:") && w.size() == 12) {
      for (int f = 0; f < 6; ++f) {
        const char d = w[6 + f];
        if (d < '0' || d > '5') throw bad(text);
        c.face[f] = d - '0';
      }
      // Sorting a copy exposes a repeated digit, as in "001234", while c.face keeps its order.
      std::array<int, 6> sorted = c.face;
      std::sort(sorted.begin(), sorted.end());
      if (sorted != std::array<int, 6>{0, 1, 2, 3, 4, 5}) throw bad(text);
    } else if (w.starts_with("turns:") && w.size() > 8 && w[7] == ':') {
      // A colon at index 7 marks the single-face form, with the face digit at index 6;
      // "turns:1,2,1" has a comma there.
      if (w[6] < '0' || w[6] > '5') throw bad(text);
      c.turn[w[6] - '0'] = turns_of(w.substr(8), text);
    } else if (w.starts_with("turns:")) {
      const std::array<int, 3> t = turns_of(w.substr(6), text);
      // This also replaces what an earlier single-face word set.
      for (auto& f : c.turn) f = t;
    } else {
      throw bad(text);
    }
    if (plus == std::string_view::npos) break;
    pos = plus + 1;
  }
  return c;
}

std::string move_convention_text(const move_convention& c) {
  std::string s = "faces:";
  for (int f : c.face) s += static_cast<char>('0' + f);
  const auto turns = [](const std::array<int, 3>& t) {
    return std::to_string(t[0]) + "," + std::to_string(t[1]) + "," + std::to_string(t[2]);
  };
  const move_convention plain;
  // The map most faces share, then the faces that differ from it.
  std::array<int, 3> common = c.turn[0];
  // Only a strictly larger count replaces the choice, so face 0's map stays when it ties for the
  // largest.
  for (const auto& t : c.turn)
    if (std::count(c.turn.begin(), c.turn.end(), t) > std::count(c.turn.begin(), c.turn.end(), common)) common = t;
  if (common != plain.turn[0]) s += "+turns:" + turns(common);
  for (int f = 0; f < 6; ++f)
    if (c.turn[f] != common) s += "+turns:" + std::to_string(f) + ":" + turns(c.turn[f]);
  return s;
}
