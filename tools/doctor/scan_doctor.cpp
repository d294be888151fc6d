#include "doctor/scan_doctor.h"

#include <stdexcept>

#include "doctor/doctor_findings.h"
#include "doctor/doctor_order.h"
#include "doctor/doctor_pieces.h"
#include "doctor/doctor_replay.h"
#include "doctor/doctor_splits.h"

doctor_report diagnose(const doctor_scan& s, bool search_orders) {
  return diagnose(s, colour_scheme{}, "the usual scheme", {}, 0, search_orders);
}

doctor_report diagnose(const doctor_scan& s, const colour_scheme& scheme, const std::string& from,
                       std::string_view log, int request, bool search_orders) {
  doctor_report d;
  d.scan = s;
  d.scheme = scheme;
  d.scheme_from = from;
  replay_scan(d);
  // The ranking reads the metrics the replay left behind: it comes next.
  rank_decisions(d);
  if (d.refusal.empty() && !d.cls.pieces_legal) d.pieces = impossible_pieces(d.c, d.colour);
  // Overwrites the solver's arrays with each rearrangement it tries.
  if (search_orders) find_order_mistakes(d, {order_search_cap, order_fit_cap, order_group_cap}, log, request);
  // How confident a cube each order left puts back: after the log has
  // kept the orders every request agrees on.
  rank_orders(d);
  scan_findings(d);
  return d;
}

bool scheme_of_log(std::string_view log, colour_scheme& scheme, std::string& from) {
  const doctor_log read = read_log(log);
  const int n = static_cast<int>(read.requests.size());
  for (int k = 1; k <= n; ++k) {
    doctor_report d;
    try {
      d.scan = scan_from_log(read, k, "log");
    } catch (const std::runtime_error&) {
      continue;  // a request the doctor cannot read shows nothing
    }
    if (d.scan.logged_response != 3) continue;
    replay_scan(d);
    if (d.outcome != 3 || !d.cls.accepted) continue;
    scheme = {d.colour[9 * 4 + 8], d.colour[9 * 1 + 8], d.colour[9 * 2 + 8]};
    from = "as request " + std::to_string(k) + " of the log shows, which the solver accepted as stored";
    return true;
  }
  return false;
}

std::vector<int> put_back_numbers(const doctor_report& d) {
  if (d.order.empty()) return {};
  int r[54], g[54], b[54];
  undo_order(d.order.front().from, d.scan.r, r);
  undo_order(d.order.front().from, d.scan.g, g);
  undo_order(d.order.front().from, d.scan.b, b);
  std::vector<int> v;
  for (int j = 0; j < 54; ++j) v.insert(v.end(), {r[j], g[j], b[j]});
  return v;
}
