#pragma once
// The file protocol with the robot program. Two small text files in the
// working directory carry everything: the command file (even commands in, odd
// responses out) and the data file (readings in, moves or a scan-error dump
// out). Every number the solver writes is followed by exactly one carriage
// return; numbers it reads may be separated by any white space.

#include <cstdio>

#include "host/error.h"
#include "host/number_text.h"

inline constexpr char cmd_fname[] = "kq7cmd.rtf";
inline constexpr char dat_fname[] = "kq7dat.rtf";
inline constexpr char out_log_fname[] = "kq7_out.rtf";
inline constexpr char err_log_fname[] = "kq7_err.rtf";

// Highest reading the colour arithmetic takes without overflow.
inline constexpr int max_reading = 32767;

// One poll of the command file: its first number, or 1 (no command) when the
// file cannot be opened, does not begin with a number, or the number does not
// fit an int. A command file that is a FIFO is read without waiting: what
// its writer has put into it by this poll.
int rx_cmd();

// Replaces the command file with the response rsp. Fatal on any failure.
void tx_rsp(int rsp);

// What read_rgb_colors found in the data file.
struct rgb_scan {
  int r_max = 1;  // channel maxima over the stored readings, each at least 1
  int g_max = 1;
  int b_max = 1;
  int n_read = 0;        // numbers converted, 0..162; 162 is a complete scan
  int bad_facelet = -1;  // first facelet with a reading outside 0..max_reading, or -1
};

// Reads the 54 red/green/blue readings of the data file into r, g and b.
// Readings that could not be converted (the file ended or held text) are 0;
// readings outside 0..max_reading (an int overflow included) are reported in
// bad_facelet and stored as 0. Fatal when the file cannot be opened. A data
// file that is a FIFO is read until its writer closes it or the 162nd number
// has come, for at most 5 s: everything written by then is the scan, in as
// many pieces as it came.
rgb_scan read_rgb_colors();

// The reading of read_rgb_colors from a stream already open (the scan doctor
// replays a data file copied from the robot with it). Leaves f open.
rgb_scan read_rgb_stream(std::FILE* f);

// Replaces the data file with a move list: n, then face, turn and 0 per move.
// Prints "Moves: n" to standard output. Fatal on any failure.
void write_moves(int n, const int* face, const int* turn);

// Replaces the data file with the scan-error dump: "0", the six centre bytes,
// then the 48 sticker bytes (face-major). Fatal on any failure.
void write_cube(const unsigned char* centre, const unsigned char* sticker);

// Converts one number from f into *out (set only when ok), by the rule of
// number_text.h.
conv read_int(std::FILE* f, int* out);
