// The doctor's report for a terminal or a plain file: the same findings as
// the picture, in words.
#include <cstdio>
#include <sstream>
#include <string>

#include "colour/colour_classify.h"
#include "colour/colour_names.h"
#include "doctor/doctor_splits.h"
#include "doctor/doctor_words.h"
#include "link/net_print.h"
#include "doctor/scan_doctor.h"

namespace {

// Gives an empty string when colour is off, as do the next two, so callers can stream them
// unconditionally and a plain file gets no escape codes from them.
const char* bold(bool c) { return c ? "\x1b[1m" : ""; }
const char* warn(bool c) { return c ? "\x1b[1;33m" : ""; }
const char* reset(bool c) { return c ? "\x1b[0m" : ""; }

// Codes other than 3 and 5 all fall through to the scan error text.
std::string outcome_meaning(int o) {
  switch (o) {
    case 3: return "moves that solve the cube";
    case 5: return "moves that do not solve the cube, whose arrangement cannot be solved";
    default: return "scan error, no moves";
  }
}

std::string strategy_text(int attempt) {
  // Attempts run through the same twelve strategies twice, first on balanced readings, then on raw
  // ones: attempt 17 is strategy 5 on raw readings.
  const int st = attempt % 12;
  const strategy_plan p = plan_of(st);
  std::string t = "attempt " + std::to_string(attempt) + " (" +
                  (attempt < 12 ? "white-balanced readings" : "raw readings") + ", strategy " +
                  std::to_string(st) + ": white the least saturated" +
                  (p.white_half_cmp >= 0 ? " of the brighter half" : "") + ", red from orange by ";
  // A negative comparison has no key to name and stands for hue, so the sign is tested before
  // key_name is called.
  t += p.red_orange_cmp >= 0 ? key_name(p.red_orange_cmp) : "hue";
  return t + ")";
}

}  // namespace

// Builds the whole report as one string and prints nothing itself; the colour flag changes the
// styling, not which findings appear.
std::string report_text(const doctor_report& d, bool colour) {
  std::ostringstream o;
  o << bold(colour) << "Scan doctor: " << d.scan.source << reset(colour) << '\n';
  o << bold(colour) << "Outcome " << d.outcome << reset(colour);
  if (d.scan.logged_response == d.outcome) o << " (as the solver answered)";
  o << ": " << outcome_meaning(d.outcome) << '\n';
  if (!d.refusal.empty())
    o << "  the solver refuses the scan before any search and logs \"" << d.refusal << "\"\n";
  // What the classification means for the builder first, the attempt after.
  const std::string detail = strategy_text(d.cls.attempt);
  // The refused case must be tested before plain acceptance, or a scan the solver turned away
  // would be reported as solvable. Attempts count from 0 but are shown from 1, so attempt 4 reads
  // "try 5 of 24".
  if (d.cls.accepted && !d.refusal.empty())
    o << "  the colours still made a cube of it, but a refused scan is never solved; detail: " << detail << '\n';
  else if (d.cls.accepted)
    o << "  the colours were read as a real cube that can be solved, at "
      << (d.cls.attempt == 0 ? std::string("the first try") : "try " + std::to_string(d.cls.attempt + 1) + " of 24")
      << "; detail: " << detail << '\n';
  else if (d.cls.pieces_legal)
    o << "  the colours give real pieces, but no reading of them gave an arrangement that can be solved; the net "
         "shows the last reading with real pieces, "
      << detail << '\n';
  else
    o << "  no reading of the colours gave a real cube (24 tries); the net shows the last, " << detail << '\n';
  for (const std::string& n : d.notes) o << "  " << n << '\n';
  if (d.scan.balanced_only) o << "  (the log holds only the white-balanced readings of this request)\n";
  net_letters l{};
  for (int x = 0; x < 54; ++x) l[x] = d.letters[x];
  std::string net = net_text(l, colour);
  // The net is split into lines so that each can be indented like the rest of the report; getline
  // drops the newline, so it is put back.
  std::istringstream ns(net);
  for (std::string line; std::getline(ns, line);) o << "  " << line << '\n';
  o << "  (face 4 on top, faces 0 1 2 3 around, face 5 below; positions on each face as drawn: 2 3 4 / 1 8 5 / "
       "0 7 6, 8 the centre)\n";

  o << bold(colour) << "Brightness: " << reset(colour) << "largest reading " << d.largest << ", smallest " << d.smallest;
  // Both limits belong to the window: a largest reading equal to either one still counts as
  // inside.
  if (d.largest >= safe_largest_low && d.largest <= safe_largest_high)
    o << ": inside the safe window (largest " << safe_largest_low << " to " << safe_largest_high << ")\n";
  else
    o << ": " << warn(colour) << "outside the safe window (largest " << safe_largest_low << " to "
      << safe_largest_high << ")" << reset(colour) << '\n';

  if (!d.refusal.empty()) {
    o << bold(colour) << "Closest decisions:" << reset(colour) << " none shown, the solver did not act on this scan\n";
  } else {
    o << bold(colour) << "Closest decisions" << reset(colour)
      << " (gap between the groups, and that gap over the usual distance of the two colours):\n";
    // Shows at most four splits in the order they are stored. Nothing is sorted here, so the
    // heading relies on the closest coming first.
    for (std::size_t i = 0; i < d.splits.size() && i < 4; ++i) {
      const doctor_split& sp = d.splits[i];
      char buf[256];
      // Fixed widths keep the rows aligned; a facelet name such as "face 2 position 6" takes 17 of
      // its 19 columns. The temporary strings behind c_str() live until the call ends.
      std::snprintf(buf, sizeof buf, "  %-7s %6s|%-6s %-19s (%c) | %-19s (%c)  %4d %-16s %5s", list_name(sp.list),
                    colour_names[sp.lower], colour_names[sp.upper], facelet_name(sp.a).c_str(), d.letters[sp.a],
                    facelet_name(sp.b).c_str(), d.letters[sp.b], sp.gap, key_name(sp.cmp), percent(sp.margin).c_str());
      // The word "fragile" repeats what the warning colour says, so the mark survives in plain
      // text. A margin equal to the limit is not marked.
      o << (sp.margin < fragile_margin ? warn(colour) : "") << buf << (sp.margin < fragile_margin ? "  fragile" : "")
        << reset(colour) << '\n';
    }
  }
  o << bold(colour) << "Findings:" << reset(colour) << '\n';
  for (const std::string& f : d.findings) o << "  - " << f << '\n';
  // The turning section is left out entirely when the count is zero or less.
  if (d.turning_after > 0) o << turning_text(d, colour);
  return o.str();
}
