#include "doctor/doctor_order.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_set>

#include "doctor/doctor_input.h"
#include "doctor/doctor_replay.h"
#include "doctor/doctor_words.h"
#include "doctor/order_search.h"

namespace {

std::vector<scan_mistake> single_face_mistakes(int f) {
  std::vector<scan_mistake> out;
  for (int k = 1; k <= 3; ++k) out.push_back({{order_step::rotate, f, k}});
  for (int c = 0; c < 8; c += 2) out.push_back({{order_step::mirror, f, c}});
  return out;
}

// One convention that fits, in one of its simplest forms among the turns
// of the whole cube (which the scan cannot tell apart).
struct fit {
  reading_order from;
  order_parts parts;
  int plain = 0;           // the shared order: 0 none, 1 a named one, 2 any other
  std::vector<int> faces;  // the stored faces it changes
};

// How plain a shared order is: none, a turn, mirror or grid of every face or
// the centre read first (orders a program is written with), or any other.
int plainness(const order_parts& p) {
  if (!p.shared_moved) return 0;
  const scan_mistake m = mistake_of(p);
  if (m.back().kind != order_step::order) return 1;
  // The centre first, then a ring in order from any corner, either way.
  if (p.shared[0] != 8) return 2;
  for (int h = 0; h < 8; ++h)
    if (std::equal(p.shared + 1, p.shared + 9, order_of({{h < 4 ? order_step::rotate : order_step::mirror, -1,
                                                           h < 4 ? h : 2 * (h - 4)}}).begin()) ||
        (h == 0 && std::equal(p.shared + 1, p.shared + 9, order_of({}).begin())))
      return 1;
  return 2;
}

// The order of explanations: fewest parts first, a named shared order
// before any other, a convention that keeps the faces in place before one
// that moves them, lower faces first.
bool simpler(const fit& a, const fit& b) {
  static const int in_place[6] = {0, 1, 2, 3, 4, 5};
  const bool am = !std::equal(a.parts.faces, a.parts.faces + 6, in_place);
  const bool bm = !std::equal(b.parts.faces, b.parts.faces + 6, in_place);
  return std::tie(a.parts.cost, a.plain, am, a.faces, a.from) < std::tie(b.parts.cost, b.plain, bm, b.faces, b.from);
}

// The 24 turns of the whole cube (no mirror image: that changes the
// handedness of the cube's colours), as maps of the facelets.
struct turn_table {
  int to[24][54];
  turn_table() {
    for (int t = 0; t < 24; ++t)
      for (int x = 0; x < 54; ++x) to[t][x] = turned_facelet(t, x);
  }
};
const turn_table& turns() {
  static const turn_table t;
  return t;
}

reading_order turned(int t, const reading_order& from) {
  reading_order out;
  for (int j = 0; j < 54; ++j) out[j] = turns().to[t][from[j]];
  return out;
}

// The key of a fit's group: the least of its 24 turns, computed turn by turn
// only as far as it can still be the least.
reading_order group_key(const reading_order& from) {
  reading_order best = from;
  for (int t = 1; t < 24; ++t) {
    const int* to = turns().to[t];
    for (int j = 0; j < 54; ++j) {
      const int v = to[from[j]];
      if (v > best[j]) break;
      if (v < best[j]) {
        best = turned(t, from);
        break;
      }
    }
  }
  return best;
}

struct order_hash {
  std::size_t operator()(const reading_order& o) const {
    std::size_t h = 1469598103934665603ull;
    for (int x : o) h = (h ^ static_cast<std::size_t>(x)) * 1099511628211ull;
    return h;
  }
};

// The simplest forms of one fit among its turns of the whole cube.
std::vector<fit> simplest_turns(const reading_order& from) {
  std::vector<fit> out;
  for (int t = 0; t < 24; ++t) {
    fit f;
    f.from = turned(t, from);
    f.parts = parts_of(f.from);
    f.plain = plainness(f.parts);
    for (int s = 0; s < 6; ++s)
      if (f.parts.faces[s] != s || f.parts.hold[s] != 0 || f.parts.shared_moved) f.faces.push_back(s);
    if (!out.empty() && std::tie(f.parts.cost, f.plain) > std::tie(out.front().parts.cost, out.front().plain))
      continue;
    if (!out.empty() && std::tie(f.parts.cost, f.plain) < std::tie(out.front().parts.cost, out.front().plain))
      out.clear();
    out.push_back(f);
  }
  std::sort(out.begin(), out.end(), simpler);
  return out;
}

// Orders found for one colouring, one group per set of whole-cube turns,
// each kept in its simplest forms.
struct order_groups {
  std::vector<std::vector<fit>> groups;
  std::unordered_set<reading_order, order_hash> seen;
  order_search search;
};

// The mistakes a program is written with first, tried as they are before
// any search: on a cube near solved so many orders fit that the search
// meets only some of them within its bounds.
const std::vector<reading_order>& plain_orders() {
  static const std::vector<reading_order> orders = [] {
    std::vector<reading_order> v;
    for (const scan_mistake& m : order_candidates()) v.push_back(order_of(m));
    const order_step centre_first{order_step::order, -1, 0, {8, 0, 1, 2, 3, 4, 5, 6, 7}};
    v.push_back(order_of({centre_first}));
    for (int a = 0; a < 6; ++a)
      for (int b = a + 1; b < 6; ++b) v.push_back(order_of({{order_step::swap, a, b}, centre_first}));
    return v;
  }();
  return orders;
}

order_groups search_groups(const int* colour, order_caps& caps) {
  order_groups g;
  auto keep = [&](const reading_order& from) {
    if (!g.seen.insert(group_key(from)).second) return false;
    g.groups.push_back(simplest_turns(from));
    return true;
  };
  for (const reading_order& from : plain_orders())
    if (real_pieces(colour, from) && keep(from)) --caps.kept;
  g.search = search_reading_orders(colour, caps, keep);
  return g;
}

// What a cap left unsearched, for the report.
std::string unsearched_text(const doctor_report& d, const std::vector<int>& centres, long fits) {
  std::vector<std::string> v;
  for (int c : centres) v.push_back(std::to_string(c));
  std::string t = "the search for the order of the readings stopped at its bound (" +
                  std::to_string(d.order_search_nodes) + " placements of faces, " + std::to_string(fits) +
                  " orders that fit, turns of the whole cube counted once" +
                  "): the orders that store each face's centre as its reading " + join(v, ", ") +
                  " (counted 0 to 8 within the face) were searched only in part";
  return t + (d.order.empty() ? "; an order it did not reach may explain the scan"
                              : "; an order it did not reach may explain the scan as simply as those found");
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

namespace {

// The readings put back in the order from, classified by the solver's own
// classification: 1 accepted with the scheme's handedness, 0 accepted and
// the colours cannot tell, -1 accepted as the mirror image, -2 refused.
int put_back_verdict(const doctor_report& d, const reading_order& from) {
  int r[54], g[54], b[54], colour[54], attempt = 0;
  undo_order(from, d.scan.r, r);
  undo_order(from, d.scan.g, g);
  undo_order(from, d.scan.b, b);
  if (response_of_readings(r, g, b, attempt, colour) != 3) return -2;
  int centre[6];
  for (int k = 0; k < 6; ++k) centre[k] = colour[9 * k + 8];
  return handedness(centre, d.scheme);
}

// The log's other requests, read once for the order search: those the
// solver read as stored, and those that need an order of their own.
struct other_requests {
  std::vector<int> as_stored;
  std::vector<int> number;             // of each one needing an order
  std::vector<doctor_report> reorder;  // its scan, replayed
};

other_requests read_other_requests(const doctor_report& d, std::string_view log, int request) {
  other_requests out;
  if (request <= 0) return out;
  const doctor_log read = read_log(log);
  const int n = static_cast<int>(read.requests.size());
  for (int k = 1; k <= n; ++k) {
    if (k == request) continue;
    doctor_report o;
    try {
      o.scan = scan_from_log(read, k, "log");
    } catch (const std::runtime_error&) {
      continue;  // a request the doctor cannot read tells nothing
    }
    // Only the white-balanced readings are logged when the solver's first
    // attempts took the scan: it made real pieces as stored.
    if (o.scan.balanced_only) {
      if (o.scan.logged_response == 3 || o.scan.logged_response == 5) out.as_stored.push_back(k);
      continue;
    }
    o.scheme = d.scheme;
    replay_scan(o);
    // A scan cut short or out of range tells nothing of the order.
    if (o.scan.n_read < 162 || o.scan.bad_facelet >= 0) continue;
    if (o.outcome == 3 || (o.refusal.empty() && o.cls.pieces_legal)) {
      out.as_stored.push_back(k);
      continue;
    }
    out.number.push_back(k);
    out.reorder.push_back(std::move(o));
  }
  return out;
}

// How many of the log's requests that need an order this one explains.
int explained_in_log(const other_requests& log, const reading_order& from) {
  return static_cast<int>(std::count_if(log.reorder.begin(), log.reorder.end(),
                                        [&](const doctor_report& o) { return put_back_verdict(o, from) >= 0; }));
}

// Each group, simplest first, put back and classified by the solver's own
// classification: the groups it accepts whose cube has the scheme's
// handedness (or cannot tell) are kept, the simplest of those that explain
// the most of the log's other requests. The simplest orders of this scan
// alone may fit it by chance where a less simple one, the program's own,
// explains every request: the search goes on past them until one does.
struct kept_group {
  std::vector<fit> forms;
  bool mirror_unknown = false;
  int explained = 0;  // of the log's other requests that need an order
};

struct order_pick {
  std::vector<kept_group> kept;
  fit mirror;  // the simplest order dropped as the mirror image
  int runs = 0;
  bool check_cut = false;  // the bound on puts back left groups unchecked
  int last_cost = 0;       // the parts of the last group checked
};

void check_groups(doctor_report& d, std::vector<std::vector<fit>>& groups, const other_requests& log,
                  order_pick& p) {
  std::sort(groups.begin(), groups.end(),
            [](const std::vector<fit>& a, const std::vector<fit>& b) { return simpler(a.front(), b.front()); });
  const int all = static_cast<int>(log.reorder.size());
  for (const std::vector<fit>& g : groups) {
    const fit& f = g.front();
    if (!p.kept.empty() && p.kept.front().explained == all && f.parts.cost > p.kept.front().forms.front().parts.cost)
      break;
    if (p.runs == order_check_cap) {
      p.check_cut = true;
      break;
    }
    ++p.runs;
    p.last_cost = f.parts.cost;
    const int hand = put_back_verdict(d, f.from);
    if (hand == -2) continue;
    if (hand < 0) {
      // Followed, the mirror image makes the robot turn every face the
      // wrong way: never offered.
      if (d.order_mirrors++ == 0) p.mirror = f;
      continue;
    }
    const kept_group k{g, hand == 0, all > 0 ? explained_in_log(log, f.from) : 0};
    if (p.kept.empty() || k.explained > p.kept.front().explained)
      p.kept = {k};
    else if (k.explained == p.kept.front().explained && f.parts.cost == p.kept.front().forms.front().parts.cost)
      p.kept.push_back(k);
  }
}

// One face alone stored in another order (any of its nine readings' 9!
// orders), the other faces right: the face and the positions it was read
// at.
order_finding one_face_finding(int face, const reading_order& from) {
  std::string positions;
  for (int k = 0; k < 9; ++k) {
    if (k) positions += ' ';
    positions += std::to_string(from[9 * face + k] % 9);
  }
  order_finding o;
  o.sentence = "face " + std::to_string(face) + " alone was stored in another order: its nine readings (readings " +
               std::to_string(9 * face) + " to " + std::to_string(9 * face + 8) + ") were taken at positions " +
               positions + " (8 is the centre; readings of one colour may be in each other's place, the scan "
               "cannot tell); store them as positions 0 to 7 clockwise from " + place_name(face, 0) +
               ", then the centre, as every other face is";
  o.faces = {face};
  o.read_as = {"read as positions " + positions};
  o.from = from;
  o.group = {o.sentence};
  o.group_from = {from};
  return o;
}

// Where no convention shared by the faces explains the scan: one face in
// any order of its own.
int one_face_orders(doctor_report& d, const int (*colours)[54], int runs) {
  long cap = order_search_cap / 4;
  for (int i = 0; i < 24 && d.order.empty() && cap > 0; ++i) {
    if (std::any_of(colours, colours + i, [&](const int* c) { return std::equal(c, c + 54, colours[i]); }))
      continue;
    for (int f = 0; f < 6; ++f) {
      // Readings of one colour in each other's place give the same cube:
      // one order per cube put back.
      std::vector<reading_order> found;
      std::set<std::array<int, 9>> cubes;
      const bool all = search_one_face(colours[i], f, cap, [&](const reading_order& from) {
        std::array<int, 9> key;
        for (int k = 0; k < 9; ++k) key[from[9 * f + k] % 9] = colours[i][9 * f + k];
        if (cubes.insert(key).second) found.push_back(from);
        return true;
      });
      d.order_search_cut = d.order_search_cut || !all;
      for (const reading_order& from : found) {
        if (runs == order_check_cap) return runs;
        ++runs;
        const int hand = put_back_verdict(d, from);
        if (hand == -1) ++d.order_mirrors;
        if (hand < 0) continue;
        d.order.push_back(one_face_finding(f, from));
        d.order.back().mirror_unknown = hand == 0;
      }
    }
  }
  return runs;
}

// The findings of the groups kept, each group's forms in one finding.
void add_findings(doctor_report& d, const std::vector<kept_group>& kept) {
  for (const kept_group& k : kept) {
    order_finding o;
    for (const fit& f : k.forms) {
      const scan_mistake m = mistake_of(f.parts);
      // The simulator's steps make exactly the order found.
      assert(order_of(m) == f.from);
      const mistake_words w = describe_mistake(m);
      if (o.group.empty()) o.sentence = w.sentence, o.faces = w.faces, o.read_as = w.read_as, o.from = f.from;
      o.group.push_back(w.sentence);
      o.group_from.push_back(f.from);
    }
    o.mirror_unknown = k.mirror_unknown;
    d.order.push_back(o);
  }
}

std::string request_list(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  std::vector<std::string> t;
  for (int k : v) t.push_back(std::to_string(k));
  return (v.size() == 1 ? "request " : "requests ") + join(t, ", ");
}

// The reading order belongs to the robot program, so it is the same for
// every scan of one log: keeps the findings that also explain each other
// request of the log, and says which requests agree and which no common
// order explains.
void agree_over_log(doctor_report& d, const other_requests& log, int request, const order_pick& p) {
  if (d.order.empty()) return;
  std::vector<int> agree{request}, unexplained;
  std::vector<order_finding> left = d.order;
  for (std::size_t k = 0; k < log.reorder.size(); ++k) {
    std::vector<order_finding> both;
    for (const order_finding& f : left)
      if (put_back_verdict(log.reorder[k], f.from) >= 0) both.push_back(f);
    if (both.empty()) {
      unexplained.push_back(log.number[k]);
    } else {
      left = both;
      agree.push_back(log.number[k]);
    }
  }
  d.order = left;
  d.order_ambiguous = d.order.size() > 1;
  if (agree.size() > 1)
    d.order_notes.push_back(request_list(agree) + " of the log agree: the robot program stored every one of them in " +
                            (d.order.size() == 1 ? "this order" : "one of these orders"));
  if (!log.as_stored.empty())
    d.order_notes.push_back(request_list(log.as_stored) + " of the log " + (log.as_stored.size() == 1 ? "was" : "were") +
                            " read as stored (answered 3, or real pieces): no order of the readings explains " +
                            (log.as_stored.size() == 1 ? "it" : "them") + " and this request both: was the program "
                            "changed between runs?");
  if (unexplained.empty()) return;
  if (p.check_cut)
    d.order_notes.push_back("the orders that explain this request were checked against the log only up to the bound "
                            "of " + std::to_string(order_check_cap) + " orders put back (orders of up to " +
                            std::to_string(p.last_cost) + " parts): a less simple order may explain every request");
  d.order_notes.push_back("no order that explains this request explains " + request_list(unexplained) +
                          " of the log: was the program changed between runs?");
}

}  // namespace

int find_order_mistakes(doctor_report& d, const order_caps& bounds, std::string_view log, int request) {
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
  // The log's other requests are replayed only once an order is there to
  // check against them: a search that finds none reads no more of the log.
  std::optional<other_requests> read;
  const auto others = [&]() -> const other_requests& {
    if (!read) read = read_other_requests(d, log, request);
    return *read;
  };
  order_caps caps = bounds;
  order_pick p;
  std::vector<int> cut_centres;
  for (int i = 0; i < 24 && caps.nodes > 0 && caps.fits > 0 && caps.kept > 0 && p.kept.empty(); ++i) {
    if (std::any_of(colours, colours + i, [&](const int* c) { return std::equal(c, c + 54, colours[i]); }))
      continue;
    order_groups g = search_groups(colours[i], caps);
    d.order_search_nodes += g.search.nodes;
    d.order_search_fits += static_cast<long>(g.groups.size());
    for (std::size_t k = 0; k < g.search.centres.size(); ++k)
      if (g.search.centre_cut[k] &&
          std::find(cut_centres.begin(), cut_centres.end(), g.search.centres[k]) == cut_centres.end())
        cut_centres.push_back(g.search.centres[k]);
    d.order_search_cut = d.order_search_cut || g.search.cut;
    if (!g.groups.empty()) check_groups(d, g.groups, others(), p);
  }
  add_findings(d, p.kept);
  if (d.order.empty()) p.runs = one_face_orders(d, colours, p.runs);
  d.order_ambiguous = d.order.size() > 1;
  const std::vector<kept_group>& kept = p.kept;
  if (d.order_mirrors > 0 && (kept.empty() || p.mirror.parts.cost < kept.front().forms.front().parts.cost))
    d.order_notes.push_back(std::string(kept.empty() ? "an order" : "a simpler order") +
                            " explains the scan with the cube's colours in the mirror image of " +
                            scheme_text(d.scheme) + " (" + d.scheme_from + "): " +
                            describe_mistake(mistake_of(p.mirror.parts)).sentence +
                            ". A real cube has one handedness, and a robot that follows the mirror image turns every "
                            "face the wrong way, so it is not offered; if this cube's colours are that mirror image, "
                            "state them with --scheme");
  if (d.order_search_cut) d.order_notes.push_back(unsearched_text(d, cut_centres, d.order_search_fits));
  if (!d.order.empty()) agree_over_log(d, others(), request, p);
  return p.runs;
}
