#pragma once
// The doctor's second step: the solve request's own checks and
// classification replayed on the scan, with the solver's functions.

#include <string>

#include "doctor_report.h"
#include "host/classify_scan.h"

class cube;

// Binds the move tables the arrangement check reads, once per process.
void ensure_tables();

// Fills d from d.scan: the refusal and the response as the solver gives
// them, the classified cube, colours and metrics, the brightness, and notes
// on how the replay compares with the solver's log.
void replay_scan(doctor_report& d);

// The classification alone on readings r, g, b (54 each), as a solve
// request runs it; its log lines are dropped. For trying many variants of
// one scan.
classify_outcome classify_readings(const int* r, const int* g, const int* b, cube& c);
