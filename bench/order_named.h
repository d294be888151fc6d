#pragma once
// Shared by the doctor's benchmarks: whether a report names the order of the
// readings a scan was made with.
#include "doctor/doctor_report.h"
#include "doctor/order_search.h"

// The made order among the findings, up to a turn of the whole cube.
inline bool names(const doctor_report& d, const reading_order& made) {
  for (int t = 0; t < whole_cube_turns; ++t) {
    reading_order turned;
    for (int j = 0; j < 54; ++j) turned[j] = turned_facelet(t, made[j]);
    for (const order_finding& o : d.order)
      if (o.from == turned) return true;
  }
  return false;
}
