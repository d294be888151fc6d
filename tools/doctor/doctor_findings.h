#pragma once
// The doctor's step that finds causes: from what the replay, the ranking,
// the pieces and the reading-order search found, the key sentences for the
// robot builder, most important first, each with what to change.

#include "doctor/doctor_report.h"

// Fills d.findings and d.suspects.
void scan_findings(doctor_report& d);

// An order of the readings is the cause only where the readings put back in
// it make a confident cube (d.order_fragile): the text and the picture then
// name no sticker.
bool order_is_cause(const doctor_report& d);
