#pragma once
// The doctor's step for a scan without a legal set of pieces: which pieces
// of the classified cube no cube holds, and why, in words.

#include <vector>

#include "doctor/doctor_report.h"

class cube;

// The impossible pieces of c, whose facelets have colour numbers col.
std::vector<doctor_piece> impossible_pieces(const cube& c, const int* col);
