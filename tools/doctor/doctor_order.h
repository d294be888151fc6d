#pragma once
// The doctor's reading-order step: for a scan answered 5 or 7, the mistakes a
// robot program makes in the order of its readings (scan_mistake.h) are
// undone one by one, and the solver's own classification and checks run on
// the result. Every mistake whose undoing gives a cube the solver accepts is
// kept, simplest first.

#include <vector>

#include "doctor/doctor_report.h"
#include "sim/scan_mistake.h"

// The mistakes tried on every such scan, simplest first: one face rotated,
// one face mirrored, every face rotated or mirrored alike, every face read
// as a grid, two faces swapped, two faces swapped with one rotated. Two
// single-face mistakes together are tried only when none of these explains
// the scan.
std::vector<scan_mistake> order_candidates();

// Fills d.order and d.order_ambiguous; leaves them empty for an accepted scan
// and one refused for its count of numbers or a reading out of range. Returns the number of full classifications it ran.
int find_order_mistakes(doctor_report& d);
