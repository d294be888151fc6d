#pragma once
// The doctor's step that finds causes: from what the replay, the ranking,
// the pieces and the reading-order search found, the key sentences for the
// robot builder, most important first, each with what to change.

#include "doctor/doctor_report.h"

// Fills d.findings and d.suspects.
void scan_findings(doctor_report& d);
