// The turning check as text: what the doctor found, and the two nets side by side.
#include <sstream>

#include "doctor_turning.h"

namespace {

// The newline that ends the text adds no empty last line, so a net gives exactly nine strings.
std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

}  // namespace

std::string turning_text(const doctor_turning& t, bool colour) {
  if (!t.applies) return "";
  std::ostringstream o;
  o << (colour ? "\x1b[1m" : "") << "Turning check" << (colour ? "\x1b[0m" : "") << " (request "
    << t.earlier_request << " and the check scan after it):\n";
  // Adding 0.5 before the cast rounds to the nearest millisecond: 12.6 prints as 13.
  if (t.replayed)
    o << "  the replay of request " << t.earlier_request << "'s search kept " << t.answers.size()
      << (t.answers.size() == 1 ? " answer" : " answers") << " of " << t.moves << " moves in " << t.replay.steps << " steps (" << static_cast<long>(t.replay_ms + 0.5)
      << " ms)" << (t.replay.capped ? ", when the cap ended it" : "") << "\n";
  if (t.from_file) o << "  the answer as the data file holds it\n";
  // A skipped check has no result to show, so the reason takes the place of the findings and the
  // nets.
  if (!t.skipped.empty()) {
    o << "  - " << t.skipped << '\n';
    return o.str();
  }
  for (const std::string& f : t.findings) o << "  - " << f << '\n';
  // Without an orientation or an answer the expected net was not filled in, and when the cube is
  // as expected the two nets would be the same.
  if (t.check.orientation_found && !t.check.as_expected && !t.answers.empty()) {
    // Widths from the plain nets: escapes take no room on a terminal.
    const std::vector<std::string> should = lines_of(net_text(t.check.expected, colour));
    const std::vector<std::string> scanned = lines_of(net_text(t.scanned, colour));
    const std::vector<std::string> plain = lines_of(net_text(t.check.expected, false));
    std::size_t width = 0;
    for (const std::string& l : plain) width = std::max(width, l.size());
    // The heading is 16 characters long. The widest net line has four faces of 5 and three gaps,
    // 23 in all, so 11 spaces follow and the right column starts 27 characters after the indent,
    // as in the rows below.
    o << "  " << std::string("should have made") << std::string(width + 4 - 16, ' ') << "scanned\n";
    for (std::size_t i = 0; i < should.size() && i < scanned.size(); ++i)
      o << "  " << should[i] << std::string(width + 4 - plain[i].size(), ' ') << scanned[i] << '\n';
  }
  return o.str();
}
