/*
 * Compares what the candidate answers make of the earlier cube with the cube scanned later. The
 * centres give the orientation first, because the later steps all compare through it. The scan is
 * then brought into the earlier cube's frame, the plain answers are tried, and turning mistakes
 * are tried when no plain answer fits. An early return leaves the fields of the steps after it at
 * their defaults.
 */
#include "doctor/turning/turn_check.h"

#include <algorithm>
#include <tuple>

#include "sim/robot_sim.h"

// A sticker holding face 2 takes its letter from index 26, the centre of face 2, so sticker values
// must lie in 0 to 5.
net_letters letters_of(const cube& c, const net_letters& centres) {
  net_letters out{};
  for (int f = 0; f < 6; ++f) {
    out[9 * f + 8] = centres[9 * f + 8];
    for (int p = 0; p < 8; ++p) out[9 * f + p] = centres[9 * c.sticker[f][p] + 8];
  }
  return out;
}

turn_check check_turning(const cube& before, const net_letters& before_net,
                         std::span<const std::vector<robot_move>> answers, const net_letters& later) {
  turn_check t;
  // Centres never move with face turns: they fix the orientation.
  for (int o = 0; o < orientation_count && !t.orientation_found; ++o) {
    const net_letters n = net_in_orientation(before_net, o);
    bool same = true;
    for (int f = 0; f < 6; ++f) same = same && n[9 * f + 8] == later[9 * f + 8];
    if (same) t.orientation_found = true, t.orientation = o;
  }
  if (!t.orientation_found) return t;
  // Filled in before the check for empty answers, so the target is available even when no answer
  // was recovered.
  t.target_known = true;
  for (int x = 0; x < 54 && t.target_known; ++x) {
    // Index 8 of a face is the centre, which the cube's eight stickers per face leave out.
    if (x % 9 == 8) continue;
    const char l = later[facelet_in_orientation(x, t.orientation)];
    int g = 0;
    while (g < 6 && before_net[9 * g + 8] != l) ++g;
    if (g == 6) t.target_known = false;
    else t.target.sticker[x / 9][x % 9] = static_cast<unsigned char>(g);
  }
  if (answers.empty()) return t;

  // Starts from a fresh copy of the earlier cube on each call, and shows the result as the later
  // scan saw it, so that all 54 letters compare directly.
  auto made = [&](std::span<const robot_move> moves) {
    cube c;
    c.take_stickers(before);
    apply_moves(c, moves);
    return net_in_orientation(letters_of(c, before_net), t.orientation);
  };
  // Stands as the expected net when no candidate matches; a match replaces it below.
  t.expected = made(answers[0]);
  for (std::size_t i = 0; i < answers.size() && !t.as_expected; ++i)
    if (made(answers[i]) == later) t.as_expected = true, t.expected_answer = static_cast<int>(i);
  if (t.as_expected) {
    t.expected = made(answers[t.expected_answer]);
    return t;
  }

  for (std::size_t i = 0; i < answers.size(); ++i) {
    for (const turn_mistake& m : mistakes_for(answers[i])) {
      if (made(as_turned(m, answers[i])) != later) continue;
      turn_fit* fit = nullptr;
      for (turn_fit& f : t.fits)
        if (f.mistake == m) fit = &f;
      // One entry per mistake, however many answers it fits. No plain answer gave the later cube,
      // so a mistake that does has altered a move, and first_changed has one to report.
      if (!fit) {
        t.fits.push_back({m, static_cast<int>(i), 0, *first_changed(m, answers[i])});
        fit = &t.fits.back();
      }
      ++fit->answers_fitting;
    }
  }
  // Simplest first, whichever candidate showed it first.
  std::stable_sort(t.fits.begin(), t.fits.end(), [](const turn_fit& x, const turn_fit& y) {
    return std::tie(x.mistake.kind, x.mistake.a, x.mistake.b) < std::tie(y.mistake.kind, y.mistake.a, y.mistake.b);
  });
  return t;
}
