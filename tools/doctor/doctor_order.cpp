#include "doctor/doctor_order.h"

#include <algorithm>

#include "cube/cube.h"
#include "doctor/doctor_replay.h"

namespace {

std::vector<scan_mistake> single_face_mistakes(int f) {
  std::vector<scan_mistake> out;
  for (int k = 1; k <= 3; ++k) out.push_back({{order_step::rotate, f, k}});
  for (int c = 0; c < 8; c += 2) out.push_back({{order_step::mirror, f, c}});
  return out;
}

// The cube the colours of one attempt make once the readings are put back
// by from: the sticker of facelet from[j] takes the colour reading j got.
bool accepted_by_colours(const int* colour, const reading_order& from) {
  int face_of[6] = {-1, -1, -1, -1, -1, -1};
  for (int f = 0; f < 6; ++f) face_of[colour[9 * f + 8]] = f;
  cube c;
  for (int j = 0; j < 54; ++j) {
    const int x = from[j];
    if (x % 9 == 8) continue;
    if (face_of[colour[j]] < 0) return false;
    c.sticker[x / 9][x % 9] = static_cast<unsigned char>(face_of[colour[j]]);
  }
  return c.valid_pieces() && c.valid_positions();
}

}  // namespace

std::vector<scan_mistake> order_candidates() {
  std::vector<scan_mistake> out;
  for (int f = 0; f < 6; ++f)
    for (const scan_mistake& m : single_face_mistakes(f)) out.push_back(m);
  for (int k = 1; k <= 3; ++k) out.push_back({{order_step::rotate, -1, k}});
  for (int c = 0; c < 8; c += 2) out.push_back({{order_step::mirror, -1, c}});
  for (int lower = 0; lower < 2; ++lower) {
    out.push_back({{order_step::rows, -1, lower}});
    out.push_back({{order_step::columns, -1, lower}});
  }
  for (int a = 0; a < 6; ++a)
    for (int b = a + 1; b < 6; ++b) out.push_back({{order_step::swap, a, b}});
  for (int a = 0; a < 6; ++a)
    for (int b = a + 1; b < 6; ++b)
      for (int side : {a, b})
        for (int k = 1; k <= 3; ++k) out.push_back({{order_step::swap, a, b}, {order_step::rotate, side, k}});
  return out;
}

int find_order_mistakes(doctor_report& d) {
  // A scan cut short or out of range stays refused however it is reordered;
  // centres read alike may be stickers read in the centres' place.
  const bool reorderable = d.refusal.empty() || (d.alike && d.scan.n_read == 162 && d.scan.bad_facelet < 0);
  if (!(d.outcome == 5 || d.outcome == 7) || !reorderable || d.scan.balanced_only) return 0;
  int runs = 0;
  std::vector<reading_order> seen;  // orders already tried
  std::vector<scan_mistake> found;
  auto explains = [&](const scan_mistake& m) {
    const reading_order from = order_of(m);
    if (std::find(seen.begin(), seen.end(), from) != seen.end()) return false;
    seen.push_back(from);
    int r[54], g[54], b[54], attempt = 0;
    undo_order(from, d.scan.r, r);
    undo_order(from, d.scan.g, g);
    undo_order(from, d.scan.b, b);
    ++runs;
    return response_of_readings(r, g, b, attempt) == 3;
  };
  for (const scan_mistake& m : order_candidates())
    if (explains(m)) found.push_back(m);

  if (found.empty()) {
    // Two single-face mistakes on two faces: a quick look with the colours
    // each attempt gave the readings where they stand (these mistakes keep
    // every reading in its list), then the solver's classification on those
    // that look accepted.
    int colours[24][54];
    attempt_colours(d.scan.r, d.scan.g, d.scan.b, colours);
    for (int f1 = 0; f1 < 6; ++f1)
      for (int f2 = f1 + 1; f2 < 6; ++f2)
        for (const scan_mistake& m1 : single_face_mistakes(f1))
          for (const scan_mistake& m2 : single_face_mistakes(f2)) {
            const scan_mistake m = {m1[0], m2[0]};
            const reading_order from = order_of(m);
            bool likely = false;
            for (int i = 0; i < 24 && !likely; ++i) likely = accepted_by_colours(colours[i], from);
            if (likely && explains(m)) found.push_back(m);
          }
  }
  for (const scan_mistake& m : found) {
    const mistake_words w = describe_mistake(m);
    d.order.push_back({w.sentence, w.faces, w.read_as});
  }
  d.order_ambiguous = d.order.size() > 1;
  return runs;
}
