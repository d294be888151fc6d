#include "doctor/turning/convention_search.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

using stickers = std::array<unsigned char, 48>;

// Where each sticker of a turned cube comes from, for the 18 turns: the
// solver's own face turn applied to stickers that name their positions.
struct turn_table {
  unsigned char from[6][3][48];
  turn_table() {
    for (int f = 0; f < 6; ++f)
      for (int s = 0; s < 3; ++s) {
        cube c;
        for (int x = 0; x < 48; ++x) c.sticker[x / 8][x % 8] = static_cast<unsigned char>(x);
        c.rot(f, slot_turn[s]);
        for (int x = 0; x < 48; ++x) from[f][s][x] = c.sticker[x / 8][x % 8];
      }
  }
};
const turn_table& turns() {
  static const turn_table t;
  return t;
}

stickers stickers_of(const cube& c) {
  stickers s{};
  for (int x = 0; x < 48; ++x) s[x] = c.sticker[x / 8][x % 8];
  return s;
}

int other_way(int t) { return t == 2 ? 2 : -t; }

// Distance from the protocol's convention, on the faces and turn values the
// answer uses: a face map counts 1 when it is a rotation or mirror image of
// the cube, else one per face it moves; the turn map most faces share counts
// 1 when it is not the plain one, and each face with a map of its own 1.
int cost_of(const move_convention& c, const std::vector<robot_move>& told, bool face_known_whole) {
  std::array<bool, 6> turned{};
  std::array<bool, 3> used{};
  std::array<std::array<bool, 3>, 6> own{};
  for (const robot_move& m : told) {
    turned[m.face] = true;
    used[turn_slot(m.turn)] = own[m.face][turn_slot(m.turn)] = true;
  }
  int moved = 0;
  for (int f = 0; f < 6; ++f) moved += turned[f] && c.face[f] != f;
  int cost = moved == 0 ? 0
             : face_known_whole && (faces_are_rotation(c.face) || faces_are_mirror(c.face)) ? 1
                                                                                         : moved;
  auto seen = [&](const std::array<int, 3>& t) {
    std::array<int, 3> v = t;
    for (int s = 0; s < 3; ++s)
      if (!used[s]) v[s] = 0;
    return v;
  };
  int best = -1, common = -1;
  for (int f = 0; f < 6; ++f) {
    if (!turned[f]) continue;
    int n = 0;
    for (int g = 0; g < 6; ++g) n += turned[g] && seen(c.turn[g]) == seen(c.turn[f]);
    if (n > best) best = n, common = f;
  }
  if (seen(c.turn[common]) != seen({1, 2, -1})) ++cost;
  for (int f = 0; f < 6; ++f)
    for (int s = 0; s < 3; ++s)
      if (own[f][s] && c.turn[f][s] != c.turn[common][s]) {
        ++cost;
        break;
      }
  return cost;
}

struct searcher {
  const std::vector<robot_move>* told = nullptr;
  int answer = 0;
  stickers start{};
  stickers goal{};
  std::vector<int> order;        // faces in the order the answer first turns them
  std::vector<std::vector<int>> at;  // the moves of each of them
  std::vector<bool> quarter;     // each of them makes a quarter turn under the shared map
  std::array<int, 3> shared{};   // the turn map every face shares
  std::array<int, 6> face{};     // told face -> turned face, -1 not yet chosen
  std::array<bool, 6> taken{};
  std::array<bool, 6> reversed{};
  std::vector<const unsigned char*> made;  // the made turns' tables, per move
  convention_search* out = nullptr;

  int odd_face = -1;             // a face with a map of its own, -1 none
  std::array<int, 3> odd_map{};

  int made_turn(int f, int slot) const {
    if (f == odd_face) return odd_map[slot];
    const int t = shared[slot];
    return reversed[f] ? other_way(t) : t;
  }

  // The made moves leave the goal: each sticker of the goal traced back
  // through the turns to the start, stopping at the first that differs (most
  // wrong guesses differ within a sticker or two).
  bool leaves_goal() const {
    const int n = static_cast<int>(told->size());
    for (int x = 0; x < 48; ++x) {
      int p = x;
      for (int i = n - 1; i >= 0; --i) p = made[i][p];
      if (start[p] != goal[x]) return false;
    }
    return true;
  }

  void found() {
    std::vector<robot_move> moves;
    for (const robot_move& m : *told) moves.push_back({face[m.face], made_turn(m.face, turn_slot(m.turn))});
    // Faces the answer never turns keep their own numbers where they can.
    std::array<int, 6> whole = face;
    std::array<bool, 6> left = taken;
    for (int f = 0; f < 6; ++f)
      if (whole[f] < 0 && !left[f]) whole[f] = f, left[f] = true;
    for (int f = 0; f < 6; ++f)
      if (whole[f] < 0)
        for (int g = 0; g < 6; ++g)
          if (!left[g]) {
            whole[f] = g, left[g] = true;
            break;
          }
    move_convention c;
    c.face = whole;
    for (int f = 0; f < 6; ++f)
      for (int s = 0; s < 3; ++s) c.turn[f][s] = made_turn(f, s);
    const int cost = cost_of(c, *told, order.size() >= 5);
    for (convention_fit& fit : out->fits)
      if (fit.made == moves) {
        if (cost < fit.cost) fit.convention = c, fit.cost = cost;
        return;
      }
    out->fits.push_back({c, std::move(moves), answer, cost});
  }

  void level(std::size_t k) {
    if (k == order.size()) {
      ++out->endings;
      if (leaves_goal()) found();
      return;
    }
    const int f = order[k];
    for (int g = 0; g < 6; ++g) {
      if (taken[g]) continue;
      taken[g] = true, face[f] = g;
      // Reversing a face matters only when it makes a quarter turn.
      for (int r = 0; r < (quarter[k] ? 2 : 1); ++r) {
        reversed[f] = r == 1;
        for (int i : at[k]) {
          const robot_move& m = (*told)[i];
          made[i] = turns().from[g][turn_slot(made_turn(f, turn_slot(m.turn)))];
        }
        level(k + 1);
      }
      reversed[f] = false;
      taken[g] = false, face[f] = -1;
    }
  }
};

// The shared turn maps, each once as far as the answer's turn values can
// tell; of a map and its reverse only one, since reversing every face gives
// the other.
void search_shared_maps(searcher& s, const std::array<bool, 3>& used) {
  std::vector<std::array<int, 3>> tried;
  auto seen = [&](std::array<int, 3> t) {
    for (int i = 0; i < 3; ++i)
      if (!used[i]) t[i] = 0;
    return t;
  };
  for (int m = 0; m < 27; ++m) {
    std::array<int, 3> t = {slot_turn[m % 3], slot_turn[m / 3 % 3], slot_turn[m / 9]};
    // An unused value keeps its own meaning.
    for (int i = 0; i < 3; ++i)
      if (!used[i]) t[i] = slot_turn[i];
    const std::array<int, 3> r = {other_way(t[0]), other_way(t[1]), other_way(t[2])};
    if (std::find(tried.begin(), tried.end(), seen(t)) != tried.end() ||
        std::find(tried.begin(), tried.end(), seen(r)) != tried.end())
      continue;
    tried.push_back(seen(t));
    s.shared = t;
    s.quarter.clear();
    for (int f : s.order) {
      bool q = false;
      for (const robot_move& mv : *s.told) q = q || (mv.face == f && t[turn_slot(mv.turn)] != 2);
      s.quarter.push_back(q);
    }
    s.level(0);
  }
}

// Every face as told but one, with any map of its own (one motor wired or
// counted differently), under any relabelling.
void search_one_face_maps(searcher& s) {
  s.shared = {1, 2, -1};
  s.quarter.assign(s.order.size(), false);
  for (const int f : s.order) {
    std::array<bool, 3> own{};
    for (const robot_move& mv : *s.told) own[turn_slot(mv.turn)] = own[turn_slot(mv.turn)] || mv.face == f;
    std::vector<std::array<int, 3>> maps;
    for (int m = 0; m < 27; ++m) {
      std::array<int, 3> t = {slot_turn[m % 3], slot_turn[m / 3 % 3], slot_turn[m / 9]};
      for (int i = 0; i < 3; ++i)
        if (!own[i]) t[i] = slot_turn[i];
      // The plain map and its reverse were tried above.
      const bool plain = t == std::array<int, 3>{1, 2, -1}, reverse = t == std::array<int, 3>{-1, 2, 1};
      if (!plain && !reverse && std::find(maps.begin(), maps.end(), t) == maps.end()) maps.push_back(t);
    }
    s.odd_face = f;
    for (const std::array<int, 3>& t : maps) {
      s.odd_map = t;
      s.level(0);
    }
  }
  s.odd_face = -1;
}

}  // namespace

convention_search find_conventions(const cube& before, std::span<const std::vector<robot_move>> answers,
                                   const cube& target, long cap) {
  convention_search out;
  for (std::size_t a = 0; a < answers.size() && out.endings < cap; ++a) {
    ++out.answers_searched;
    searcher s;
    const std::vector<robot_move>& told = answers[a];
    if (told.empty()) continue;
    s.told = &told;
    s.answer = static_cast<int>(a);
    s.start = stickers_of(before);
    s.goal = stickers_of(target);
    s.out = &out;
    s.face.fill(-1);
    s.made.resize(told.size());
    std::array<bool, 3> used{};
    for (std::size_t i = 0; i < told.size(); ++i) {
      const robot_move& m = told[i];
      used[turn_slot(m.turn)] = true;
      auto k = std::find(s.order.begin(), s.order.end(), m.face);
      if (k == s.order.end()) {
        s.order.push_back(m.face);
        s.at.emplace_back();
        k = s.order.end() - 1;
      }
      s.at[static_cast<std::size_t>(k - s.order.begin())].push_back(static_cast<int>(i));
    }
    search_shared_maps(s, used);
    search_one_face_maps(s);
  }
  std::stable_sort(out.fits.begin(), out.fits.end(),
                   [](const convention_fit& x, const convention_fit& y) { return x.cost < y.cost; });
  return out;
}

namespace {

std::string join_words(const std::vector<std::string>& v) {
  std::string s;
  for (std::size_t i = 0; i < v.size(); ++i) s += (i == 0 ? "" : i + 1 == v.size() ? " and " : ", ") + v[i];
  return s;
}

// "turn -1 was made as 1, 2 as -1": the values of these slots that changed.
std::string value_words(const std::array<int, 3>& made, const std::array<bool, 3>& used) {
  std::vector<std::string> v;
  for (int s = 0; s < 3; ++s)
    if (used[s] && made[s] != slot_turn[s])
      v.push_back((v.empty() ? "turn " : "") + std::to_string(slot_turn[s]) + (v.empty() ? " was made as " : " as ") +
                  std::to_string(made[s]));
  return join_words(v);
}

}  // namespace

std::string convention_sentence(const convention_fit& fit, std::span<const robot_move> told) {
  const move_convention& c = fit.convention;
  std::array<bool, 6> turned{};
  std::array<std::array<bool, 3>, 6> used{};
  std::array<bool, 3> any{};
  for (const robot_move& m : told) {
    turned[m.face] = true;
    used[m.face][turn_slot(m.turn)] = true;
    any[turn_slot(m.turn)] = true;
  }
  std::vector<std::string> parts;
  std::vector<std::string> moved;
  for (int f = 0; f < 6; ++f)
    if (turned[f] && c.face[f] != f) moved.push_back("told face " + std::to_string(f) + " it turned face " +
                                                     std::to_string(c.face[f]));
  if (!moved.empty()) {
    int known = 0;
    for (bool t : turned) known += t;
    const char* how = known < 5 ? "the robot program turns other faces than it is told"
                      : faces_are_rotation(c.face) ? "the robot held the cube in another orientation while turning"
                      : faces_are_mirror(c.face) ? "the robot turned the mirror image of the cube"
                                                 : "the robot program numbers the faces its own way";
    parts.push_back(std::string(how) + " (" + join_words(moved) + "): make told face F turn the face whose centre "
                    "the scan reads as face F");
  }
  // The turn map most turned faces share, then the faces that differ.
  std::array<int, 3> common = c.turn[told.front().face];
  int best = 0;
  for (int f = 0; f < 6; ++f) {
    if (!turned[f]) continue;
    int n = 0;
    for (int g = 0; g < 6; ++g) n += turned[g] && c.turn[g] == c.turn[f];
    if (n > best) best = n, common = c.turn[f];
  }
  std::vector<std::string> turns;
  const std::string shared = value_words(common, any);
  if (!shared.empty()) turns.push_back("on every face, " + shared);
  const auto same_on = [](const std::array<int, 3>& x, const std::array<int, 3>& y, const std::array<bool, 3>& u) {
    for (int s = 0; s < 3; ++s)
      if (u[s] && x[s] != y[s]) return false;
    return true;
  };
  for (int f = 0; f < 6; ++f) {
    if (!turned[f] || same_on(c.turn[f], common, used[f])) continue;
    bool other_way = true;
    for (int s = 0; s < 3; ++s)
      if (used[f][s] && c.turn[f][s] != (common[s] == 2 ? 2 : -common[s])) other_way = false;
    turns.push_back("face " + std::to_string(f) + (other_way && shared.empty() ? " was turned the other way each time"
                                                                               : ": " + value_words(c.turn[f], used[f])));
  }
  if (!turns.empty())
    parts.push_back(join_words(turns) + ": turn 1 is a quarter turn clockwise as seen from outside the face, 2 a "
                    "half turn, -1 a quarter turn counter-clockwise; make every face's turns so");
  std::string s;
  for (const std::string& p : parts) s += (s.empty() ? "" : "; and ") + p;
  for (std::size_t i = 0; i < told.size(); ++i)
    if (fit.made[i] != told[i]) {
      s += "; it first mattered at move " + std::to_string(i + 1) + " (" + move_text(told[i]) + ", made as " +
           move_text(fit.made[i]) + ")";
      break;
    }
  return s;
}
