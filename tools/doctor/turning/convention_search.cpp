#include "doctor/turning/convention_search.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "sim/cube_orientation.h"

namespace {

using stickers = std::array<unsigned char, 48>;

// Where each sticker of a turned cube comes from, for the 18 turns: the
// solver's own face turn applied to stickers that name their positions.
// to: where each sticker goes.
struct turn_table {
  unsigned char from[6][3][48];
  unsigned char to[6][3][48];
  turn_table() {
    for (int f = 0; f < 6; ++f)
      for (int s = 0; s < 3; ++s) {
        cube c;
        for (int x = 0; x < 48; ++x) c.sticker[x / 8][x % 8] = static_cast<unsigned char>(x);
        c.rot(f, slot_turn[s]);
        for (int x = 0; x < 48; ++x) from[f][s][x] = c.sticker[x / 8][x % 8];
        for (int x = 0; x < 48; ++x) to[f][s][from[f][s][x]] = static_cast<unsigned char>(x);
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

// Map m of the 27 maps of the turn values (what 1, 2 and -1 become).
std::array<int, 3> turn_map(int m) { return {slot_turn[m % 3], slot_turn[m / 3 % 3], slot_turn[m / 9]}; }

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

  std::array<int, 2> odd_face{-1, -1};  // faces with a map of their own, -1 none
  std::array<std::array<int, 3>, 2> odd_map{};
  bool as_told = false;  // every face turned as told (only the turn maps vary)
  bool lossy = false;    // an ending tries every move left out and every early stop
  std::vector<stickers> state;  // the cube after each made move (lossy endings)

  int made_turn(int f, int slot) const {
    if (f == odd_face[0]) return odd_map[0][slot];
    if (f == odd_face[1]) return odd_map[1][slot];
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

  // Every early stop after 1 to n - 1 moves and every move but the last left
  // out (leaving the last out is stopping before it) that gives the goal: a
  // stop compares the cube after it; a move left out traces each goal
  // sticker back through the later moves, as leaves_goal does, until every
  // position left is ruled out.
  void lossy_ending() {
    const int n = static_cast<int>(told->size());
    state.resize(static_cast<std::size_t>(n) + 1);
    state[0] = start;
    for (int i = 0; i < n; ++i)
      for (int x = 0; x < 48; ++x) state[i + 1][x] = state[i][made[i][x]];
    for (int k = 1; k < n; ++k)
      if (state[k] == goal) found({turn_kind::stop, k, 0});
    std::vector<char> alive(static_cast<std::size_t>(std::max(n - 1, 0)), 1);
    int left = n - 1;
    for (int x = 0; x < 48 && left > 0; ++x) {
      int p = x;
      for (int i = n - 1; i >= 0; --i) {
        if (i < n - 1 && alive[i] && state[i][p] != goal[x]) alive[i] = 0, --left;
        p = made[i][p];
      }
    }
    for (int i = 0; i + 1 < n; ++i)
      if (alive[i]) found({turn_kind::skip, i + 1, 0});
  }

  void found(const turn_mistake& lost = {}) {
    std::vector<robot_move> moves;
    for (const robot_move& m : *told) moves.push_back({face[m.face], made_turn(m.face, turn_slot(m.turn))});
    if (lost.kind != turn_kind::none) moves = as_turned(lost, moves);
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
    const int cost = cost_of(c, *told, order.size() >= 5) + (lost.kind != turn_kind::none);
    for (convention_fit& fit : out->fits)
      if (fit.made == moves) {
        if (cost < fit.cost) fit.convention = c, fit.lost = lost, fit.cost = cost;
        return;
      }
    out->fits.push_back({c, lost, std::move(moves), answer, cost});
  }

  void level(std::size_t k) {
    if (k == order.size()) {
      if (lossy) {
        // Each ending tries 2n - 1 move lists.
        out->endings += 2 * static_cast<long>(told->size()) - 1;
        lossy_ending();
      } else {
        ++out->endings;
        if (leaves_goal()) found();
      }
      return;
    }
    const int f = order[k];
    for (int g = 0; g < 6; ++g) {
      if (taken[g] || (as_told && g != f)) continue;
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
// reversals: any faces turned the other way on top (else every shared map,
// its reverse too).
void search_shared_maps(searcher& s, const std::array<bool, 3>& used, bool reversals = true) {
  std::vector<std::array<int, 3>> tried;
  auto seen = [&](std::array<int, 3> t) {
    for (int i = 0; i < 3; ++i)
      if (!used[i]) t[i] = 0;
    return t;
  };
  for (int m = 0; m < 27; ++m) {
    std::array<int, 3> t = turn_map(m);
    // An unused value keeps its own meaning.
    for (int i = 0; i < 3; ++i)
      if (!used[i]) t[i] = slot_turn[i];
    const std::array<int, 3> r = {other_way(t[0]), other_way(t[1]), other_way(t[2])};
    if (std::find(tried.begin(), tried.end(), seen(t)) != tried.end() ||
        (reversals && std::find(tried.begin(), tried.end(), seen(r)) != tried.end()))
      continue;
    tried.push_back(seen(t));
    s.shared = t;
    s.quarter.clear();
    for (int f : s.order) {
      bool q = false;
      for (const robot_move& mv : *s.told) q = q || (mv.face == f && t[turn_slot(mv.turn)] != 2);
      s.quarter.push_back(q && reversals);
    }
    s.level(0);
  }
}

// The maps face f may have of its own: every map of the turn values it uses
// but the plain one; its reverse too when with_reverse.
std::vector<std::array<int, 3>> own_maps(const searcher& s, int f, bool with_reverse) {
  std::array<bool, 3> own{};
  for (const robot_move& mv : *s.told) own[turn_slot(mv.turn)] = own[turn_slot(mv.turn)] || mv.face == f;
  std::vector<std::array<int, 3>> maps;
  for (int m = 0; m < 27; ++m) {
    std::array<int, 3> t = turn_map(m);
    for (int i = 0; i < 3; ++i)
      if (!own[i]) t[i] = slot_turn[i];
    const bool plain = t == std::array<int, 3>{1, 2, -1}, reverse = t == std::array<int, 3>{-1, 2, 1};
    if (!plain && (with_reverse || !reverse) && std::find(maps.begin(), maps.end(), t) == maps.end())
      maps.push_back(t);
  }
  return maps;
}

// Every face as told but one, with any map of its own (one motor wired or
// counted differently), under any relabelling.
void search_one_face_maps(searcher& s) {
  s.shared = {1, 2, -1};
  s.quarter.assign(s.order.size(), false);
  for (const int f : s.order) {
    // The plain map and its reverse were tried with the shared maps.
    const std::vector<std::array<int, 3>> maps = own_maps(s, f, false);
    s.odd_face[0] = f;
    for (const std::array<int, 3>& t : maps) {
      s.odd_map[0] = t;
      s.level(0);
    }
  }
  s.odd_face[0] = -1;
}

// Two faces each with a map of their own (one turned the other way, the
// other's half turns made as quarter turns), every face the one it is told.
void search_two_face_maps(searcher& s) {
  s.shared = {1, 2, -1};
  s.quarter.assign(s.order.size(), false);
  for (std::size_t i = 0; i < s.order.size(); ++i)
    for (std::size_t j = i + 1; j < s.order.size(); ++j) {
      const std::vector<std::array<int, 3>> a = own_maps(s, s.order[i], true), b = own_maps(s, s.order[j], true);
      s.odd_face = {s.order[i], s.order[j]};
      for (const std::array<int, 3>& x : a)
        for (const std::array<int, 3>& y : b) {
          // Both reversed: faces reversed on a shared map, tried before.
          if (x == std::array<int, 3>{-1, 2, 1} && y == x) continue;
          s.odd_map = {x, y};
          s.level(0);
        }
    }
  s.odd_face = {-1, -1};
}

// A move left out or an early stop on top of: any relabelling with any
// shared turn map; the faces as told with faces reversed on a shared map, or
// with one face's own map.
void search_lost_moves(searcher& s, const std::array<bool, 3>& used) {
  s.lossy = true;
  search_shared_maps(s, used, false);
  s.as_told = true;
  search_shared_maps(s, used);
  search_one_face_maps(s);
  s.lossy = false;
  search_two_face_maps(s);
  s.as_told = false;
}

// A searcher for one candidate answer: the faces in the order it first turns
// them, with their moves; used: the turn values it uses.
searcher searcher_for(const cube& before, const std::vector<robot_move>& told, int answer, const cube& target,
                      convention_search& out, std::array<bool, 3>& used) {
  searcher s;
  s.told = &told;
  s.answer = answer;
  s.start = stickers_of(before);
  s.goal = stickers_of(target);
  s.out = &out;
  s.face.fill(-1);
  s.made.resize(told.size());
  used = {};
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
  return s;
}

// The whole-cube relabellings: the 24 turns of the cube and their mirror images.
std::vector<std::array<int, 6>> whole_cube_faces() {
  std::vector<std::array<int, 6>> out;
  for (int o = 0; o < orientation_count; ++o) {
    std::array<int, 6> f;
    std::copy(orientation_faces_of(o), orientation_faces_of(o) + 6, f.begin());
    out.push_back(f);
    std::swap(f[4], f[5]);
    out.push_back(f);
  }
  return out;
}

// How close convention c comes on one answer: for each move i, the cube made
// before it (forward from the start) and the cube the check scan implies
// before the moves after it (back from the goal, those made as c says),
// joined by the one turn (or none) that leaves the fewest stickers wrong.
void closest_on(const std::vector<robot_move>& told, const move_convention& c, int answer, const stickers& start,
                const stickers& goal, closest_fit& best) {
  const int n = static_cast<int>(told.size());
  std::vector<const unsigned char*> from(n), to(n);
  for (int i = 0; i < n; ++i) {
    const robot_move m = as_made(c, std::span<const robot_move>(&told[i], 1))[0];
    from[i] = turns().from[m.face][turn_slot(m.turn)];
    to[i] = turns().to[m.face][turn_slot(m.turn)];
  }
  std::vector<stickers> fwd(n + 1), back(n + 1);
  fwd[0] = start;
  for (int i = 0; i < n; ++i)
    for (int x = 0; x < 48; ++x) fwd[i + 1][x] = fwd[i][from[i][x]];
  back[n] = goal;
  for (int i = n - 1; i >= 0; --i)
    for (int x = 0; x < 48; ++x) back[i][x] = back[i + 1][to[i][x]];
  for (int i = n - 1; i >= 0; --i)
    for (int t = -1; t < 18; ++t) {
      const unsigned char* f = t < 0 ? nullptr : turns().from[t / 3][t % 3];
      int off = 0;
      for (int x = 0; x < 48 && (!best.found || off <= best.stickers_off); ++x)
        off += fwd[i][f ? f[x] : x] != back[i + 1][x];
      // Fewer stickers off first; then the longer start.
      if (best.found && (off > best.stickers_off || (off == best.stickers_off && i <= best.moves_fitting))) continue;
      best = {true, c, answer, i, off, std::nullopt};
      if (off == 0 && t >= 0) best.made_instead = robot_move{t / 3, slot_turn[t % 3]};
    }
}

}  // namespace

convention_search find_conventions(const cube& before, std::span<const std::vector<robot_move>> answers,
                                   const cube& target, long cap, long two_cap) {
  convention_search out;
  std::array<bool, 3> used{};
  for (std::size_t a = 0; a < answers.size() && out.endings < cap; ++a) {
    ++out.answers_searched;
    if (answers[a].empty()) continue;
    searcher s = searcher_for(before, answers[a], static_cast<int>(a), target, out, used);
    search_shared_maps(s, used);
    search_one_face_maps(s);
  }
  if (out.fits.empty()) {
    // Two things at once, on the answers the search above reached.
    out.two_at_once = true;
    const long start = out.endings;
    for (int a = 0; a < out.answers_searched && out.endings - start < two_cap; ++a) {
      ++out.answers_searched_two;
      if (answers[a].empty()) continue;
      searcher s = searcher_for(before, answers[a], a, target, out, used);
      search_lost_moves(s, used);
    }
  }
  if (out.fits.empty())
    for (int a = 0; a < out.answers_searched_two; ++a)
      for (const std::array<int, 6>& f : whole_cube_faces())
        for (int m = 0; m < 27; ++m) {
          move_convention c;
          c.face = f;
          c.turn.fill(turn_map(m));
          closest_on(answers[a], c, a, stickers_of(before), stickers_of(target), out.closest);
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
    const bool mirror = known >= 5 && !faces_are_rotation(c.face) && faces_are_mirror(c.face);
    const char* how = known < 5 ? "the robot program turns other faces than it is told"
                      : faces_are_rotation(c.face) ? "the robot held the cube in another orientation while turning"
                      : mirror ? "the robot turned the mirror image of the cube"
                               : "the robot program numbers the faces its own way";
    // Motors cannot mirror the whole cube; a reading order can.
    parts.push_back(std::string(how) + " (" + join_words(moved) + ")" +
                    (mirror ? ": a mirror image of the whole cube comes from the reading order, not the motors: "
                              "put the order the robot program stores the scan's readings in right (the doctor "
                              "on a scan explains it), not its turns"
                            : ": make told face F turn the face whose centre the scan reads as face F"));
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
  if (fit.lost.kind != turn_kind::none) parts.push_back(turn_mistake_sentence(fit.lost));
  std::string s;
  for (const std::string& p : parts) s += (s.empty() ? "" : "; and ") + p;
  // The first move the convention changes, or the first lost, whichever comes first.
  const std::vector<robot_move> made = as_made(c, told);
  const int lost_at = fit.lost.kind == turn_kind::skip ? fit.lost.a - 1
                      : fit.lost.kind == turn_kind::stop ? fit.lost.a
                                                         : static_cast<int>(told.size());
  for (int i = 0; i < static_cast<int>(told.size()); ++i) {
    if (made[i] == told[i] && i != lost_at) continue;
    s += "; it first mattered at move " + std::to_string(i + 1) + " (" + move_text(told[i]) +
         (i == lost_at ? (fit.lost.kind == turn_kind::skip ? ", left out)" : ", never made)")
                       : ", made as " + move_text(made[i]) + ")");
    break;
  }
  return s;
}

std::string closest_sentence(const closest_fit& c, std::span<const robot_move> told) {
  const int i = c.moves_fitting;
  std::string how = convention_sentence({c.convention, {}, as_made(c.convention, told), c.answer, 0}, told);
  // Its own "first mattered" is said below, as where it stops fitting.
  if (const std::size_t at = how.find("; it first mattered"); at != std::string::npos) how.erase(at);
  std::string s = "the closest fit: " + (how.empty() ? std::string("the moves made as told") : how) +
                  (i == 0 ? " explains none of the moves" : " explains the first " + std::to_string(i) +
                                                                (i == 1 ? " move" : " moves")) +
                  " and stops fitting at move " + std::to_string(i + 1) + " (" + move_text(told[i]) + ")";
  if (c.stickers_off == 0)
    return s + (c.made_instead ? ", which was made as " + move_text(*c.made_instead) : std::string(", left out")) +
           "; every later move fits";
  return s + ": even with that move made another way, " + std::to_string(c.stickers_off) + " of the 48 stickers "
             "differ from the check scan";
}
