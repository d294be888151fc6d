// The turning section of the text report: what the check found, and the cube
// the robot should have made beside the one it scanned.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "link/net_print.h"
#include "doctor/scan_doctor.h"

namespace {

std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

}  // namespace

std::string turning_text(const doctor_report& d, bool colour) {
  if (d.turning_after <= 0) return "";
  std::ostringstream o;
  o << (colour ? "\x1b[1m" : "") << "Turning check" << (colour ? "\x1b[0m" : "") << " (request " << d.turning_after
    << ", then this scan):\n";
  for (const std::string& n : d.turning_notes) o << "  " << n << '\n';
  for (const std::string& f : d.turning) o << "  - " << f << '\n';
  if (d.show_should_have_made) {
    net_letters should{}, scanned{};
    for (int x = 0; x < 54; ++x) should[x] = d.should_have_made[x], scanned[x] = d.letters[x];
    // Widths from the plain net: escapes take no room on a terminal.
    const std::vector<std::string> left = lines_of(net_text(should, colour));
    const std::vector<std::string> right = lines_of(net_text(scanned, colour));
    const std::vector<std::string> plain = lines_of(net_text(should, false));
    std::size_t width = 0;
    for (const std::string& l : plain) width = std::max(width, l.size());
    const std::string head = "should have made";
    o << "  " << head << std::string(width + 4 - std::min(width + 4, head.size()), ' ') << "scanned\n";
    for (std::size_t i = 0; i < left.size() && i < right.size(); ++i)
      o << "  " << left[i] << std::string(width + 4 - plain[i].size(), ' ') << right[i] << '\n';
  }
  return o.str();
}
