/*
 * Plays the robot's side of a solve: it reads move lists, makes and turns cubes, and produces the
 * numbers and letters a scan of them would give. Faults act at two separate stages. Twist, flip
 * and misread change the stickers in with_fault, while dark, cut and range change the finished
 * numbers in scan_numbers_of, and each function ignores the other's faults. A cube's stickers hold
 * face numbers, and the sensor model's face_colour turns these into colours.
 */
#include "sim/robot_sim.h"

#include <optional>
#include <random>
#include <stdexcept>

#include "colour/colour_names.h"
#include "cube/cube_map.h"
#include "sim/cube_orientation.h"
#include "sim/mistake_words.h"
#include "sim/random_cube.h"

namespace {

struct fault_entry {
  sim_fault f;
  std::string_view name;
};
constexpr fault_entry faults[] = {{sim_fault::none, "none"},       {sim_fault::twist, "twist"},
                                  {sim_fault::flip, "flip"},       {sim_fault::misread, "misread"},
                                  {sim_fault::dark, "dark"},       {sim_fault::cut, "cut"},
                                  {sim_fault::range, "range"}};

bool is_sep(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\n'; }

}  // namespace

std::optional<sim_fault> fault_by_name(std::string_view name) {
  for (const fault_entry& e : faults)
    if (e.name == name) return e.f;
  return std::nullopt;
}

std::string_view fault_name(sim_fault f) {
  for (const fault_entry& e : faults)
    if (e.f == f) return e.name;
  return "?";
}

std::vector<robot_move> parse_move_text(std::string_view text) {
  std::vector<robot_move> out;
  size_t i = 0;
  while (i < text.size()) {
    if (is_sep(text[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && !is_sep(text[end])) ++end;
    const std::string_view word = text.substr(i, end - i);
    const std::vector<std::string_view> w = split_words(word, ':');
    const std::optional<int> face = w.size() == 2 ? whole_number(w[0], 0, 5) : std::nullopt;
    const std::optional<int> turn = w.size() == 2 ? whole_number(w[1], -1, 2) : std::nullopt;
    // The range -1..2 lets 0 through, so it is refused separately. A word such as "1:2:1" has
    // three pieces and fails as well.
    if (!face || !turn || *turn == 0)
      throw std::runtime_error("not a move \"" + std::string(word) + "\" (face 0..5 : turn 1, 2 or -1)");
    out.push_back({*face, *turn});
    i = end;
  }
  return out;
}

void apply_moves(cube& c, std::span<const robot_move> moves) {
  for (const robot_move& m : moves) c.rot(m.face, m.turn);
}

void turn_whole_cube(cube& c, sensor_model& m, int o) {
  const int* fwd = orientation_faces_of(o);
  // The new stickers go into a copy because c is still being read; the colour array does the same
  // for m.face_colour.
  cube out = c;
  int colour[6];
  for (int f = 0; f < 6; ++f) {
    // Colours move along with the centres. If face 0 goes to face 1, its stickers are renumbered
    // to 1 and face 1 takes its colour, so each sticker keeps the colour it had.
    colour[fwd[f]] = m.face_colour[f];
    for (int p = 0; p < 8; ++p) {
      const int x = facelet_in_orientation(9 * f + p, o);
      // A sticker names the face whose centre shows its colour: that centre moved too.
      out.sticker[x / 9][x % 9] = static_cast<unsigned char>(fwd[c.sticker[f][p]]);
    }
  }
  for (int f = 0; f < 6; ++f) m.face_colour[f] = colour[f];
  c.take_stickers(out);
}

cube seeded_cube(uint64_t seed) {
  std::mt19937_64 rng(seed);
  return random_cube(rng);
}

cube with_fault(const cube& c, sim_fault f) {
  cube out = c;
  piece_layout l;
  switch (f) {
    case sim_fault::twist:
    case sim_fault::flip:
      // The layout must be complete here, because cube_from_layout uses the piece locations as
      // indices.
      if (!layout_of(c, l)) throw std::runtime_error("the cube has no full set of pieces to twist or flip");
      // One more third of a turn on a single corner takes a twist sum of 0 to 1, which no face
      // turns can reach, though all the pieces stay real.
      if (f == sim_fault::twist) l.corner_tw[0] = (l.corner_tw[0] + 1) % 3;
      else l.edge_fl[0] ^= 1;
      out = cube_from_layout(l);
      break;
    case sim_fault::misread:
      {
        // Two stickers of one corner read in each other's place: the corner
        // of faces 0, l and m (l, m the first two neighbours in 0's ring)
        // becomes its mirror image, which no cube holds.
        const int l = cm.fm[0].dir(0);
        const int m = cm.fm[0].dir(1);
        // A corner is named by the first of its two ring neighbours, so face 0 calls this one l
        // and face l calls it m.
        const int p0 = cm.fm[0].corner(l);
        const int pl = cm.fm[l].corner(m);
        out.sticker[0][p0] = c.sticker[l][pl];
        out.sticker[l][pl] = c.sticker[0][p0];
      }
      break;
    default:
      break;
  }
  return out;
}

std::vector<int> scan_numbers_of(const cube& c, const sensor_model& m, sim_fault f) {
  const sensor_scan s = scan_cube(c, m);
  std::vector<int> v;
  for (int i = 0; i < 54; ++i) {
    v.push_back(s.r[i]);
    v.push_back(s.g[i]);
    v.push_back(s.b[i]);
  }
  if (f == sim_fault::dark) v.assign(v.size(), 0);
  // 100 numbers are 33 whole facelets and the red of facelet 33.
  if (f == sim_fault::cut) v.resize(100);
  if (f == sim_fault::range) v[3 * 20 + 1] = 40000;  // green of facelet 20
  return v;
}

net_letters cube_letters(const cube& c, const sensor_model& m) {
  net_letters l{};
  for (int f = 0; f < 6; ++f) {
    // The centre has no entry among the eight stickers read here, so position 8 comes from the
    // face's own colour.
    l[9 * f + 8] = colour_letters[m.face_colour[f]];
    for (int k = 0; k < 8; ++k) l[9 * f + k] = colour_letters[m.face_colour[c.sticker[f][k]]];
  }
  return l;
}
