#pragma once
// What the solver answers a scan, written once for the solve request and
// for the tools that replay it: the three refusals in the order they are
// checked, their log lines, and the rule that names the response.

#include <cstddef>

// The facts the refusals are decided on.
struct scan_facts {
  int n_read;       // numbers read, 162 for a whole scan
  int bad_facelet;  // first facelet with a reading outside 0..32767, or -1
  bool alike;       // two centres read alike (centres_alike)
  int alike_f1;     // those two faces
  int alike_f2;
};

enum class scan_refusal { none, incomplete, out_of_range, ambiguous };

// The first refusal that applies, checked in this order: fewer than 162
// numbers ("Scan incomplete"), a reading out of range ("Scan out of range"),
// two centres alike ("Scan ambiguous").
scan_refusal first_refusal(const scan_facts& s);

// The log line of the refusal, without a line end, into buf (empty for
// none); the length written, as snprintf gives it.
int refusal_line(const scan_facts& s, scan_refusal why, char* buf, std::size_t size);

// The response: 7 for a refused scan or one without a legal set of pieces
// (no search), else 3 when the moves solve the cube and 5 when they cannot.
int scan_response(bool refused, bool pieces_legal, bool moves_solve);
