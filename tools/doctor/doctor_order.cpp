#include "doctor/doctor_order.h"

#include <algorithm>
#include <cassert>
#include <tuple>

#include "doctor/doctor_replay.h"
#include "doctor/order_search.h"

namespace {

std::vector<scan_mistake> single_face_mistakes(int f) {
  std::vector<scan_mistake> out;
  for (int k = 1; k <= 3; ++k) out.push_back({{order_step::rotate, f, k}});
  for (int c = 0; c < 8; c += 2) out.push_back({{order_step::mirror, f, c}});
  return out;
}

// One convention that fits, in its simplest form among the turns of the
// whole cube (which the scan cannot tell apart).
struct fit {
  reading_order from;
  order_parts parts;
  std::vector<int> faces;  // the stored faces it changes
};

// The order of explanations: fewest parts first, a convention that keeps
// the faces in place before one that moves them, lower faces first.
bool simpler(const fit& a, const fit& b) {
  static const int in_place[6] = {0, 1, 2, 3, 4, 5};
  const bool am = !std::equal(a.parts.faces, a.parts.faces + 6, in_place);
  const bool bm = !std::equal(b.parts.faces, b.parts.faces + 6, in_place);
  return std::tie(a.parts.cost, am, a.faces, a.from) < std::tie(b.parts.cost, bm, b.faces, b.from);
}

// The simplest forms of one fit among its turns and mirror images of the
// whole cube.
std::vector<fit> simplest_turns(const reading_order& from) {
  std::vector<fit> out;
  for (int t = 0; t < whole_cube_turns; ++t) {
    fit f;
    for (int j = 0; j < 54; ++j) f.from[j] = turned_facelet(t, from[j]);
    f.parts = parts_of(f.from);
    for (int s = 0; s < 6; ++s)
      if (f.parts.faces[s] != s || f.parts.hold[s] != 0 || f.parts.shared_moved) f.faces.push_back(s);
    if (!out.empty() && f.parts.cost > out.front().parts.cost) continue;
    if (!out.empty() && f.parts.cost < out.front().parts.cost) out.clear();
    out.push_back(f);
  }
  return out;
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
  // Readings that already make the pieces of a real cube where they stand
  // were stored in the right order: a wrong order leaves every piece real
  // only by chance, so an unsolvable arrangement is the cube's own (a
  // twisted corner, a flipped edge, two pieces swapped). Some order of so
  // many would fit by chance too, and would be a false finding.
  if (d.cls.pieces_legal) return 0;

  // The colours of the readings wherever they were stored, as each attempt
  // ranks them, in the solver's order of attempts: the first colouring for
  // which the search finds orders that the solver accepts gives the
  // findings, as the solver takes its first accepted attempt.
  int colours[24][54];
  pooled_colours(d.scan.r, d.scan.g, d.scan.b, colours);
  long budget = order_search_cap;
  int runs = 0;
  std::vector<fit> kept;
  for (int i = 0; i < 24 && budget > 0 && kept.empty(); ++i) {
    if (std::any_of(colours, colours + i, [&](const int* c) { return std::equal(c, c + 54, colours[i]); }))
      continue;
    const order_search s = search_reading_orders(colours[i], budget);
    budget -= s.nodes;
    d.order_search_nodes += s.nodes;
    d.order_search_cut = d.order_search_cut || s.cut;
    std::vector<fit> fits;
    for (const reading_order& from : s.fits)
      for (const fit& f : simplest_turns(from))
        if (std::none_of(fits.begin(), fits.end(), [&](const fit& g) { return g.from == f.from; })) fits.push_back(f);
    std::sort(fits.begin(), fits.end(), simpler);
    // The solver's own classification on the readings put back, simplest
    // first; the simplest that it accepts are the findings.
    for (const fit& f : fits) {
      if (!kept.empty() && f.parts.cost > kept.front().parts.cost) break;
      if (runs == 64) break;
      int r[54], g[54], b[54], attempt = 0;
      undo_order(f.from, d.scan.r, r);
      undo_order(f.from, d.scan.g, g);
      undo_order(f.from, d.scan.b, b);
      ++runs;
      if (response_of_readings(r, g, b, attempt) == 3) kept.push_back(f);
    }
  }
  for (const fit& f : kept) {
    const scan_mistake m = mistake_of(f.parts);
    // The simulator's steps make exactly the order found.
    assert(order_of(m) == f.from);
    const mistake_words w = describe_mistake(m);
    d.order.push_back({w.sentence, w.faces, w.read_as, f.from});
  }
  d.order_ambiguous = d.order.size() > 1;
  return runs;
}
