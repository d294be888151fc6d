#include "doctor/scan_doctor.h"

#include "doctor/doctor_findings.h"
#include "doctor/doctor_order.h"
#include "doctor/doctor_pieces.h"
#include "doctor/doctor_replay.h"
#include "doctor/doctor_splits.h"

doctor_report diagnose(const doctor_scan& s, bool search_orders) {
  doctor_report d;
  d.scan = s;
  replay_scan(d);
  // The ranking reads the metrics the replay left behind: it comes next.
  rank_decisions(d);
  if (d.refusal.empty() && !d.cls.pieces_legal) d.pieces = impossible_pieces(d.c, d.colour);
  // Overwrites the solver's arrays with each rearrangement it tries.
  if (search_orders) find_order_mistakes(d);
  rank_orders(d);
  scan_findings(d);
  return d;
}
