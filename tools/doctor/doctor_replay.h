#pragma once
// The doctor's second step: the solve request's own checks and
// classification replayed on the scan, with the solver's functions.

#include <string>

#include "doctor/doctor_report.h"

// Binds the move tables the arrangement check reads, once per process.
void ensure_tables();

// Fills d from d.scan: the refusal and the response as the solver gives
// them, the classified cube, colours and metrics, the brightness, and notes
// on how the replay compares with the solver's log.
void replay_scan(doctor_report& d);

// What the solver answers these readings (a whole scan of 162 numbers): the
// centre test, the classification and the response rule of a solve request,
// its log lines dropped; attempt: the attempt the cube came from; colour,
// when given, receives the colour number of each of the 54 facelets as that
// attempt classified them.
int response_of_readings(const int* r, const int* g, const int* b, int& attempt, int* colour = nullptr);


// The colour number of each facelet when each of the 24 attempts ranks all
// 54 readings as one list of nine per colour, wherever they were stored (for
// learning the order the readings were stored in).
void pooled_colours(const int* r, const int* g, const int* b, int colours[24][54]);
