#include "turn_check.h"

#include "cube/cube_map.h"
#include "robot_sim.h"

namespace {

// Facelet x of the net, turned with the whole cube into orientation fwd.
int facelet_moved(int x, const int* fwd) {
  const int g = x / 9, pos = x % 9;
  const face_map& from = cm.fm[g];
  const face_map& to = cm.fm[fwd[g]];
  if (pos == 8) return 9 * fwd[g] + 8;
  // Edge 2k+1 faces ring neighbour k; corner (2k+2) mod 8 lies between ring
  // neighbours k and k+1, and is named by neighbour k.
  if (pos % 2) return 9 * fwd[g] + to.edge(fwd[from.dir((pos - 1) / 2)]);
  return 9 * fwd[g] + to.corner(fwd[from.dir((pos / 2 + 3) % 4)]);
}

// Orientation o puts face 0 on f0 = o / 4 and face 1 on the (o % 4)th
// neighbour of f0 in face order, so that orientation 0 is (0, 1), the identity.
}  // namespace

const int* orientation_faces_of(int o) {
  const int f0 = o / 4;
  int k = o % 4;
  for (int f1 = 0; f1 < 6; ++f1)
    if (cm.adjacent(f0, f1) && k-- == 0) return cm.rm[f0][f1].fwd;
  return nullptr;
}

net_letters net_in_orientation(const net_letters& l, int o) {
  const int* fwd = orientation_faces_of(o);
  net_letters out{};
  for (int x = 0; x < 54; ++x) out[facelet_moved(x, fwd)] = l[x];
  return out;
}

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
  if (!t.orientation_found || answers.empty()) return t;

  auto made = [&](std::span<const robot_move> moves) {
    cube c;
    c.take_stickers(before);
    apply_moves(c, moves);
    return net_in_orientation(letters_of(c, before_net), t.orientation);
  };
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
      if (!fit) {
        t.fits.push_back({m, static_cast<int>(i), 0, *first_changed(m, answers[i])});
        fit = &t.fits.back();
      }
      ++fit->answers_fitting;
    }
  }
  return t;
}
