#include "doctor/doctor_splits.h"

#include <algorithm>
#include <vector>

#include "colour/colour_classify.h"
#include "colour/scan_data.h"
#include "doctor/doctor_replay.h"

namespace {

constexpr int white = 4;

// The list of a facelet: 0 centres, 1 corners, 2 edges; list 3 holds all
// 54, wherever they were stored.
constexpr int pooled_list = 3;

bool in_list(int x, int list) {
  const int pos = x % 9;
  return list == pooled_list || list == (pos == 8 ? 0 : pos % 2 == 0 ? 1 : 2);
}

// Ranks grow from the lower group to the upper one whatever the key's order.
int rank(int cmp, int x) { return clr_key_descending(cmp) ? -clr_key(cmp, x) : clr_key(cmp, x); }

double median_rank(int cmp, int colour, const int* col) {
  std::vector<int> v;
  for (int x = 0; x < n_facelets; ++x)
    if (col[x] == colour) v.push_back(rank(cmp, x));
  std::sort(v.begin(), v.end());
  if (v.empty()) return 0;
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2.0;
}

// One decision in list l: lower and upper are the facelets either side.
struct side_split {
  doctor_split s;
  std::vector<int> lower, upper;
  double scale = 0;
};

side_split make_split(int list, int lower_colour, int upper_colour, int cmp, const std::vector<int>& lower,
                      const std::vector<int>& upper, const int* col) {
  side_split out;
  out.s.list = list;
  out.s.lower = lower_colour;
  out.s.upper = upper_colour;
  out.s.cmp = cmp;
  out.lower = lower;
  out.upper = upper;
  if (lower.empty() || upper.empty()) return out;
  int a = lower[0], b = upper[0];
  for (int x : lower)
    if (rank(cmp, x) > rank(cmp, a)) a = x;
  for (int x : upper)
    if (rank(cmp, x) < rank(cmp, b)) b = x;
  out.s.a = a;
  out.s.b = b;
  out.s.gap = rank(cmp, b) - rank(cmp, a);
  out.scale = median_rank(cmp, col[b], col) - median_rank(cmp, col[a], col);
  if (out.scale < 0) out.scale = -out.scale;
  out.s.margin = out.scale > 0 ? std::min(1.0, out.s.gap / out.scale) : 0.0;
  if (out.s.margin < 0) out.s.margin = 0;
  return out;
}

// The decisions strategy st made on the facelets of one list.
void list_splits(int list, int st, const int* col, std::vector<side_split>& out) {
  std::vector<int> f;
  for (int x = 0; x < n_facelets; ++x)
    if (in_list(x, list)) f.push_back(x);
  const int n = static_cast<int>(f.size()) / 6;
  const strategy_plan p = plan_of(st);

  // White: of all, or of the brighter half (the first 3n by the half's key,
  // ties in list order as the stable sort keeps them).
  std::vector<int> cand = f;
  if (p.white_half_cmp >= 0) {
    std::stable_sort(cand.begin(), cand.end(),
                     [&](int x, int y) { return rank(p.white_half_cmp, x) < rank(p.white_half_cmp, y); });
    cand.resize(3 * n);
  }
  std::vector<int> whites, others;
  for (int x : f)
    if (col[x] == white) whites.push_back(x);
  for (int x : cand)
    if (col[x] != white) others.push_back(x);
  side_split ws = make_split(list, white, white, p.white_cmp, whites, others, col);
  if (ws.s.b >= 0) ws.s.upper = col[ws.s.b];  // the least saturated colour beside white
  out.push_back(ws);

  // Red against orange.
  std::vector<int> reds, oranges;
  for (int x : f) {
    if (col[x] == 0) reds.push_back(x);
    if (col[x] == 2) oranges.push_back(x);
  }
  out.push_back(make_split(list, 0, 2, p.red_orange_cmp >= 0 ? p.red_orange_cmp : p.hue_cmp, reds, oranges, col));

  // The hue cuts: red and orange | yellow | green | blue.
  const int hue_order[5] = {0, 2, 5, 3, 1};
  for (int cut = 2; cut < 5; ++cut) {
    std::vector<int> lo, hi;
    for (int x : f) {
      if (col[x] == white) continue;
      const int at = static_cast<int>(std::find(hue_order, hue_order + 5, col[x]) - hue_order);
      (at < cut ? lo : hi).push_back(x);
    }
    // Named by the two facelets that met there: a red one can end the lower side.
    side_split sp = make_split(list, hue_order[cut - 1], hue_order[cut], p.hue_cmp, lo, hi, col);
    if (sp.s.a >= 0) sp.s.lower = col[sp.s.a], sp.s.upper = col[sp.s.b];
    out.push_back(sp);
  }
}

}  // namespace

const char* list_name(int l) { return l == 0 ? "centres" : l == 1 ? "corners" : "edges"; }

const char* key_name(int cmp) {
  switch (cmp) {
    case 0: return "hue";
    case 1: return "chroma";
    case 2:
    case 3: return "saturation";
    case 4:
    case 5: return "lightness";
    case 6: return "red/green ratio";
    case 7: return "red/blue ratio";
    case 8: return "blue/green ratio";
    default: return "?";
  }
}

void rank_decisions(doctor_report& d) {
  // The decisions of the strategy the cube came from, and how close each
  // facelet came to the group beside it.
  std::vector<side_split> all, primary;
  for (int l = 0; l < 3; ++l) list_splits(l, d.cls.attempt % 12, d.colour, all);
  // Certainty by the ranking every strategy starts from, hue (saturation for
  // white): the other red/orange keys are tie-breakers, some of them weak.
  for (int l = 0; l < 3; ++l) list_splits(l, 0, d.colour, primary);
  for (int x = 0; x < n_facelets; ++x) d.certainty[x] = 1.0;
  for (int x = 0; x < n_facelets; ++x) d.nearly[x] = d.colour[x];
  auto closer = [&](int x, double c, int other) {
    c = std::max(0.0, c);
    if (c < d.certainty[x]) d.certainty[x] = c, d.nearly[x] = other;
  };
  for (const side_split& sp : primary) {
    if (sp.s.a < 0 || sp.scale <= 0) continue;
    for (int x : sp.lower) closer(x, (rank(sp.s.cmp, sp.s.b) - rank(sp.s.cmp, x)) / sp.scale, d.colour[sp.s.b]);
    for (int x : sp.upper) closer(x, (rank(sp.s.cmp, x) - rank(sp.s.cmp, sp.s.a)) / sp.scale, d.colour[sp.s.a]);
  }
  for (const side_split& sp : all)
    if (sp.s.a >= 0) d.splits.push_back(sp.s);
  std::stable_sort(d.splits.begin(), d.splits.end(),
                   [](const doctor_split& x, const doctor_split& y) { return x.margin < y.margin; });
  // A refused scan was never acted on: its decisions mean nothing.
  for (const doctor_split& sp : d.splits) {
    if (sp.margin >= fragile_margin || !d.refusal.empty()) break;
    for (int x : {sp.a, sp.b})
      if (std::find(d.fragile.begin(), d.fragile.end(), x) == d.fragile.end()) d.fragile.push_back(x);
  }
}

namespace {

int fragile_count(const std::vector<doctor_split>& v) {
  return static_cast<int>(
      std::count_if(v.begin(), v.end(), [](const doctor_split& sp) { return sp.margin < fragile_margin; }));
}

// The fewest fragile decisions of any strategy that ranks all 54 raw
// readings as one list, nine per colour (colours: as pooled_colours gives
// them, whose metrics of the raw readings are still in the solver's arrays):
// how clearly the sensor tells the six colours apart, whatever order the
// readings were stored in.
int pooled_fragile(const int colours[24][54]) {
  int fewest = n_facelets;
  for (int st = 0; st < 12; ++st) {
    std::vector<side_split> sp;
    list_splits(pooled_list, st, colours[12 + st], sp);
    std::vector<doctor_split> v;
    for (const side_split& x : sp)
      if (x.s.a >= 0) v.push_back(x.s);
    fewest = std::min(fewest, fragile_count(v));
  }
  return fewest;
}

}  // namespace

void rank_orders(doctor_report& d) {
  d.order_fragile.clear();
  for (const order_finding& o : d.order) {
    doctor_report back;
    undo_order(o.from, d.scan.r, back.scan.r);
    undo_order(o.from, d.scan.g, back.scan.g);
    undo_order(o.from, d.scan.b, back.scan.b);
    replay_scan(back);
    rank_decisions(back);
    // The solver accepts every order kept, so its decisions count.
    d.order_fragile.push_back(fragile_count(back.splits));
  }
  std::copy(d.colour, d.colour + n_facelets, d.shows);
  if (d.scan.n_read < 162 || d.scan.bad_facelet >= 0) return;
  // The colour each reading shows wherever it was stored, by the attempt the
  // cube came from; and for a scan not solved, can the sensor tell the
  // colours apart?
  int colours[24][54];
  pooled_colours(d.scan.r, d.scan.g, d.scan.b, colours);
  std::copy(colours[d.cls.attempt], colours[d.cls.attempt] + n_facelets, d.shows);
  if (d.outcome != 3) d.pooled_fragile = pooled_fragile(colours);
}
