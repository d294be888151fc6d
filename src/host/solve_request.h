#pragma once
// One solve request: from the readings in the data file to the answer the
// driver writes into the command file.

// One-time preparation, run by the driver at start-up after the ps lookup.
void prepare_solve_request();

// Serves one solve request (commands 4 and 6) and returns the response:
// 3 (moves written, they solve the cube), 5 (moves written, they do not) or
// 7 (scan-error dump written).
int serve_solve_request();
