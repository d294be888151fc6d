#include "doctor/doctor_findings.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <string>
#include <vector>

#include "colour/colour_names.h"
#include "cube/cube_map.h"
#include "doctor/doctor_splits.h"
#include "doctor/doctor_words.h"
#include "sim/random_cube.h"

bool order_is_cause(const doctor_report& d) {
  // No decision between colours of the put-back cube is fragile.
  return std::find(d.order_fragile.begin(), d.order_fragile.end(), 0) != d.order_fragile.end();
}

namespace {

// A reading that shows no colour: dark beside the scan's largest, or
// clipped at it in a scan too bright.
bool no_colour(const doctor_report& d, int x) {
  const int top = std::max({d.scan.r[x], d.scan.g[x], d.scan.b[x]});
  return d.largest < safe_largest_low || 8 * top < d.largest || (d.largest > safe_largest_high && top == d.largest);
}

// Two faces whose nine readings agree position by position: no cube shows
// that, a face scanned twice does. Read again, a sticker's reading moves by
// the noise and by the light's gain on it (a few percent each way), so each
// channel may differ by a few counts plus a sixth of its value: the closest
// colours of a cube (red and orange) still differ by far more in one
// channel. Readings that show no colour agree whatever they show: none is
// named there. -1, -1 when none.
std::pair<int, int> face_scanned_twice(const doctor_report& d) {
  const doctor_scan& s = d.scan;
  auto near = [&](const int* v, int x, int y) {
    return std::abs(v[x] - v[y]) <= d.largest / 32 + std::max(v[x], v[y]) / 6;
  };
  for (int f1 = 0; f1 < 6; ++f1)
    for (int f2 = f1 + 1; f2 < 6; ++f2) {
      bool same = !no_colour(d, 9 * f1 + 8);
      for (int k = 0; k < 9 && same; ++k) {
        const int x = 9 * f1 + k, y = 9 * f2 + k;
        same = near(s.r, x, y) && near(s.g, x, y) && near(s.b, x, y);
      }
      if (same) return {f1, f2};
    }
  return {-1, -1};
}

// Two centres read alike: the sensor saw no colour only where their readings
// are dark or saturated; at a good brightness the readings were stored in the
// centres' place or one face was scanned twice.
void alike_findings(const doctor_report& d, std::vector<std::string>& fnd) {
  const doctor_scan& s = d.scan;
  const int x = 9 * d.alike_f1 + 8;
  if (d.largest == 0) {
    fnd.push_back("every reading is 0: the sensor is covered or unplugged, or the robot program wrote "
                  "zeros instead of its readings");
  } else if (no_colour(d, x)) {
    fnd.push_back("the centres of faces " + std::to_string(d.alike_f1) + " and " + std::to_string(d.alike_f2) +
                  " read alike: the sensor saw no colour there (covered, unplugged or saturated)");
  } else {
    fnd.push_back("two centres read the same colour (" + std::to_string(s.r[x]) + "," + std::to_string(s.g[x]) +
                  "," + std::to_string(s.b[x]) + "): is each face's ninth reading its centre, or was one face "
                  "scanned twice? They are the centres of faces " + std::to_string(d.alike_f1) + " and " +
                  std::to_string(d.alike_f2));
  }
}

// What the file itself shows: numbers missing or written with decimals, a
// reading out of range, a face scanned twice, two centres alike.
void file_findings(const doctor_report& d, std::vector<std::string>& fnd) {
  const doctor_scan& s = d.scan;
  if (s.n_read < 162 && s.decimal_number > 0) {
    fnd.push_back("reading " + std::to_string(s.decimal_number) + " is " + s.decimal_text +
                  ": the robot program must write whole numbers");
  } else if (s.n_read < 162) {
    std::string f = "the robot program wrote " + std::to_string(s.n_read) + (s.n_read == 1 ? " number" : " numbers") +
                    ", not 162";
    if (!s.stop_text.empty()) f += ", then text the solver cannot read (\"" + s.stop_text + "\")";
    else if (s.from_log) f += " (or text after them, such as a decimal point: the program must write whole numbers)";
    const int first_missing = s.n_read / 3;
    f += "; the solver counts the missing readings as 0 from " + facelet_name(first_missing) +
         " on: make the program write all six faces and close the file before it writes the command";
    fnd.push_back(f);
  } else if (s.bad_facelet >= 0) {
    std::string f = "the robot program wrote ";
    f += s.bad_value.empty() ? "a reading outside 0..32767" : s.bad_value;
    f += " for " + facelet_name(s.bad_facelet) +
         (s.bad_value.empty() ? " (the log shows it as 0)" : ", outside 0..32767") +
         ": no sensor reports that; check which variable the program writes there";
    fnd.push_back(f);
  } else if (const auto [f1, f2] = face_scanned_twice(d); f1 >= 0) {
    fnd.push_back("faces " + std::to_string(f1) + " and " + std::to_string(f2) + " hold the same nine readings: "
                  "one face was scanned twice, in the other's place; check that the robot turns the cube to "
                  "the next face before each scan");
  } else if (d.alike && !order_is_cause(d)) {
    alike_findings(d, fnd);
  }
}

void brightness_findings(const doctor_report& d, std::vector<std::string>& fnd) {
  const doctor_scan& s = d.scan;
  // The brightness of a scan cut short is that of its zeros: none is named.
  const bool whole = s.n_read == 162;
  if (whole && d.largest > safe_largest_high) {
    fnd.push_back("readings too bright: largest " + std::to_string(d.largest) +
                  "; move the sensor back or lower its gain");
  } else if (whole && d.largest < safe_largest_low && d.largest > 0) {
    fnd.push_back("readings too dark: largest " + std::to_string(d.largest) +
                  "; move the sensor closer or raise its gain");
  }

}

// The orders of the readings that explain the scan, the simplest first;
// orders that differ only by a turn of the whole cube are one.
std::string group_words(const order_finding& o) {
  std::string t = "these " + std::to_string(o.group.size()) + " orders differ only by which face you call which; "
                  "any is right if the robot turns faces by the same numbering; a check scan tells which:";
  for (std::size_t i = 0; i < o.group.size(); ++i) t += " (" + std::to_string(i + 1) + ") " + o.group[i] + ";";
  t.pop_back();
  return t;
}

std::vector<std::string> order_findings(const doctor_report& d) {
  std::vector<std::string> prog;
  if (d.order.size() == 1) {
    prog.push_back("the simplest order that explains the scan: " + d.order[0].sentence +
                   ". Put back in that order, the readings give a cube the solver can solve");
    if (d.order[0].group.size() > 1) prog.push_back(group_words(d.order[0]));
  } else {
    prog.push_back(std::to_string(d.order.size()) + " orders of the readings, equally simple, each explain the "
                   "scan, and it cannot tell them apart: put back either way, the readings give a cube the "
                   "solver can solve. Check the robot program for each");
    for (std::size_t i = 0; i < d.order.size(); ++i)
      prog.push_back(std::to_string(i + 1) + ". " + d.order[i].sentence +
                     (d.order[i].group.size() > 1 ? " (or " + std::to_string(d.order[i].group.size() - 1) +
                                                        " more that differ from it only by which face you call "
                                                        "which; any is right if the robot turns faces by the "
                                                        "same numbering)"
                                                  : ""));
  }
  if (std::any_of(d.order.begin(), d.order.end(), [](const order_finding& o) { return o.mirror_unknown; }))
    prog.push_back("one of these orders gives the mirror image of the other's cube, and the cube's colours do not "
                   "show which has the handedness of " + scheme_text(d.scheme) + " (" + d.scheme_from +
                   "): following the mirror image makes the robot turn every face the wrong way; state the cube's "
                   "colours with --scheme");
  return prog;
}

// An order of the readings whose put-back cube still has close calls of
// colour: a wrong order can fit misread readings by chance, so the sensor
// comes first and the order is only possible.
void possible_orders(const doctor_report& d, std::vector<std::string>& fnd) {
  const int fragile = *std::min_element(d.order_fragile.begin(), d.order_fragile.end());
  fnd.push_back(std::string(d.order.size() == 1 ? "an order of the readings is" : "orders of the readings are") +
                " possible, but not sure while the sensor misreads: put back, the readings still leave " +
                std::to_string(fragile) + (fragile == 1 ? " decision" : " decisions") +
                " between colours closer than half their usual distance, and an order can fit such readings by "
                "chance; fix the sensor first and scan again");
  const std::size_t shown = std::min<std::size_t>(d.order.size(), 3);
  for (std::size_t i = 0; i < shown; ++i) fnd.push_back("possible: " + d.order[i].sentence);
  if (shown < d.order.size()) fnd.push_back("and " + std::to_string(d.order.size() - shown) + " more possible orders");
}

// Impossible pieces, and the stickers most likely misread.
void piece_findings(doctor_report& d, std::vector<std::string>& fnd) {
  // The first few say enough; a scan with many is misread as a whole.
  const bool window = d.largest >= safe_largest_low && d.largest <= safe_largest_high;
  if (d.pieces.size() > 5 && !window)
    fnd.push_back(std::to_string(d.pieces.size()) + " of the 20 pieces are impossible: at this brightness the "
                  "colours run together; fix the brightness first");
  else if (d.pieces.size() > 5 && d.pooled_fragile > 0)
    fnd.push_back(std::to_string(d.pieces.size()) + " of the 20 pieces are impossible, and the readings do not "
                  "fall into six clear colours wherever they were stored (" + std::to_string(d.pooled_fragile) +
                  " decisions between colours closer than half their usual distance): the sensor misreads; "
                  "check that it reports colour, that the light is even and that it sits as close to every "
                  "sticker");
  else if (d.pieces.size() > 5)
    fnd.push_back(std::to_string(d.pieces.size()) + " of the 20 pieces are impossible, far more than a misread "
                  "sticker or two makes: check the order in which the robot program scans the faces and the "
                  "positions of each face (the net in docs/protocol.md), and that the sensor reports colour");
  const std::size_t shown = d.pieces.size() > 5 ? 4 : d.pieces.size();
  for (std::size_t i = 0; i < shown; ++i) fnd.push_back(d.pieces[i].sentence);
  if (shown < d.pieces.size())
    fnd.push_back("and " + std::to_string(d.pieces.size() - shown) + " more impossible pieces");
  std::vector<int> cand;
  for (const doctor_piece& p : d.pieces)
    for (int x : p.facelets)
      if (std::find(cand.begin(), cand.end(), x) == cand.end()) cand.push_back(x);
  std::stable_sort(cand.begin(), cand.end(), [&](int x, int y) { return d.certainty[x] < d.certainty[y]; });
  for (int x : cand)
    if (d.suspects.size() < 3 && d.certainty[x] < 0.5) d.suspects.push_back(x);
  if (d.suspects.empty()) {
    fnd.push_back("every sticker of these pieces was read with a clear margin: the readings are probably "
                  "stored in the wrong place (check the order in which the robot program scans the positions "
                  "of each face) or stickers were moved");
  } else {
    std::vector<std::string> v;
    for (int x : d.suspects)
      v.push_back(facelet_name(x) + " (read " + colour_names[d.colour[x]] + ", nearly " + colour_names[d.nearly[x]] +
                  ")");
    fnd.push_back("most likely misread: " + join(v, "; "));
  }
}

// Every piece present, the arrangement unsolvable.
void arrangement_findings(const doctor_report& d, std::vector<std::string>& fnd) {
  piece_layout l;
  if (layout_of(d.c, l)) {
    const layout_faults lf = faults_of(l);
    std::vector<std::string> kinds;
    if (lf.twist) kinds.push_back("a twisted corner (the corner twists add up to " + std::to_string(lf.twist) +
                                  "/3 of a turn)");
    if (lf.flip) kinds.push_back("a flipped edge (one edge turned over in place)");
    if (lf.swap) kinds.push_back("two swapped pieces (two corners or two edges in each other's place)");
    fnd.push_back("all pieces are present but the cube cannot be solved: " + join(kinds, ", and ") +
                  "; the cube was reassembled that way or stickers were misread, and the scan cannot tell "
                  "which piece: turn one back by hand, or rescan");
  }
}

void close_call(const doctor_report& d, std::vector<std::string>& fnd) {
  if (!d.fragile.empty() && d.refusal.empty()) {
    const doctor_split& sp = d.splits.front();
    fnd.push_back(std::string("close call on the ") + list_name(sp.list) + ": " + colour_names[sp.lower] + "/" +
                  colour_names[sp.upper] + " split between " + facelet_name(sp.a) + " (" +
                  colour_names[d.colour[sp.a]] + ") and " + facelet_name(sp.b) + " (" + colour_names[d.colour[sp.b]] +
                  "), " + std::to_string(sp.gap) + " " + key_name(sp.cmp) + " apart (" + percent(sp.margin) +
                  " of the usual distance)");
  }
}

}  // namespace

void scan_findings(doctor_report& d) {
  // Findings, the most important first.
  std::vector<std::string>& fnd = d.findings;
  const bool sure = order_is_cause(d);
  file_findings(d, fnd);
  brightness_findings(d, fnd);
  if (sure) {
    // An order of the readings explains the whole scan and makes a confident
    // cube: the impossible or unsolvable pieces follow from it, not from
    // misread stickers, so none are named.
    const std::vector<std::string> prog = order_findings(d);
    fnd.insert(fnd.begin(), prog.begin(), prog.end());
  } else if (d.refusal.empty() && !d.cls.pieces_legal) {
    piece_findings(d, fnd);
  } else if (d.refusal.empty() && !d.cls.accepted) {
    arrangement_findings(d, fnd);
  } else if (d.outcome == 3) {
    fnd.push_back("the scan is good: the solver reads a cube it can solve");
  }
  if (!sure) close_call(d, fnd);
  if (!sure && !d.order.empty()) possible_orders(d, fnd);
  // What the search did not reach, mirror images left out and how the
  // log's other requests agree come after what the sensor shows.
  fnd.insert(fnd.end(), d.order_notes.begin(), d.order_notes.end());
}
