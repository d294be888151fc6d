#pragma once
// One solve request: from the readings in the data file to the answer the
// driver writes into the command file.

// One-time preparation, run by the driver at start-up after the ps lookup:
// binds the four move tables and creates the working cube.
void prepare_solve_request();

// Serves one solve request (commands 4 and 6) and returns the response:
// 3 (moves written, they solve the cube), 5 (moves written, they do not) or
// 7 (scan-error dump written).
//
// Besides a cube without a legal set of pieces, three scans are scan errors,
// checked in this order after the classification attempts have run: fewer
// than 162 numbers read ("Scan incomplete"), a reading outside 0..32767
// ("Scan out of range"), two centres with the same hue and saturation in
// either metric mode ("Scan ambiguous"). Each logs its line, the net, writes
// the dump and answers 7 without a search. The order, the lines and the
// response rule live in scan_verdict.h.
int serve_solve_request();

// Two centres the classifier cannot tell apart: the first pair of faces
// f1 < f2 whose centre readings give the same hue and the same saturation in
// metric mode 0 (white-balanced with the channel maxima given) or mode 1
// (raw), checked in that order. Reads the scan arrays r, g, b; overwrites the
// centre entries of the metric arrays. False when all six centres differ.
bool centres_alike(int maxr, int maxg, int maxb, int& f1, int& f2);
