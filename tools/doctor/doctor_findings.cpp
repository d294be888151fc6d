#include "doctor/doctor_findings.h"

#include <algorithm>
#include <string>
#include <vector>

#include "colour/colour_names.h"
#include "cube/cube_map.h"
#include "doctor/doctor_splits.h"
#include "doctor/doctor_words.h"
#include "sim/random_cube.h"

namespace {

// What the file itself shows: numbers missing or written with decimals, a
// reading out of range, two centres alike.
void file_findings(const doctor_report& d, std::vector<std::string>& fnd) {
  const doctor_scan& s = d.scan;
  if (s.n_read < 162 && s.decimal_number > 0) {
    fnd.push_back("reading " + std::to_string(s.decimal_number) + " is " + s.decimal_text +
                  ": the robot program must write whole numbers");
  } else if (s.n_read < 162) {
    std::string f = "the robot program wrote " + std::to_string(s.n_read) + (s.n_read == 1 ? " number" : " numbers") +
                    ", not 162";
    if (!s.stop_text.empty()) f += ", then text the solver cannot read (\"" + s.stop_text + "\")";
    else if (s.from_log) f += " (or text after them)";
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
  } else if (d.alike && d.order.empty()) {
    if (d.largest == 0) {
      fnd.push_back("every reading is 0: the sensor is covered or unplugged, or the robot program wrote "
                    "zeros instead of its readings");
    } else {
      fnd.push_back("the centres of faces " + std::to_string(d.alike_f1) + " and " + std::to_string(d.alike_f2) +
                    " read alike: the sensor saw no colour there (covered, unplugged or saturated)");
    }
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

// Impossible pieces, and the stickers most likely misread.
void piece_findings(doctor_report& d, std::vector<std::string>& fnd) {
  // The first few say enough; a scan with many is misread as a whole.
  const bool window = d.largest >= safe_largest_low && d.largest <= safe_largest_high;
  if (d.pieces.size() > 5 && !window)
    fnd.push_back(std::to_string(d.pieces.size()) + " of the 20 pieces are impossible: at this brightness the "
                  "colours run together; fix the brightness first");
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
  // Once the order explains the scan, the decisions on the misplaced
  // readings say nothing about the sensor.
  if (!d.fragile.empty() && d.refusal.empty() && d.order.empty()) {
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
  file_findings(d, fnd);
  brightness_findings(d, fnd);
  fnd.insert(fnd.end(), d.order_notes.begin(), d.order_notes.end());
  if (!d.order.empty()) {
    // An order of the readings explains the whole scan: the impossible or
    // unsolvable pieces follow from it, not from misread stickers, so none
    // are named.
    const std::vector<std::string> prog = order_findings(d);
    fnd.insert(fnd.begin(), prog.begin(), prog.end());
  } else if (d.refusal.empty() && !d.cls.pieces_legal) {
    piece_findings(d, fnd);
  } else if (d.refusal.empty() && !d.cls.accepted) {
    arrangement_findings(d, fnd);
  } else if (d.outcome == 3) {
    fnd.push_back("the scan is good: the solver reads a cube it can solve");
  }
  close_call(d, fnd);
}
