#pragma once
// The doctor's ranking step: the decisions the classification made between
// neighbouring groups of colours, how close each came to going the other
// way, and how sure each facelet's colour is.

#include "doctor/doctor_report.h"

// Below this margin a decision counts as fragile. Scans of the typical sensor
// inside the safe window keep every margin above about 80 %; at half the
// usual distance a few counts of noise more decide the group.
inline constexpr double fragile_margin = 0.5;

// Fills d.splits, d.certainty, d.nearly and d.fragile. Reads the metrics the
// replay left in the solver's arrays, so it runs right after replay_scan.
void rank_decisions(doctor_report& d);

// How sure the colours are once the readings are put back in each order of
// d.order: fills d.order_fragile with the fragile decisions of each, the
// readings replayed as a scan of their own (0: a confident cube); d.shows;
// and for a whole scan not solved, d.pooled_fragile. Overwrites the solver's
// arrays.
void rank_orders(doctor_report& d);

// "centres", "corners", "edges".
const char* list_name(int list);

// The key comparator cmp (0..8) ranks by, in words ("hue", "saturation").
const char* key_name(int cmp);
