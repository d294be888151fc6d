#pragma once
// Mistakes a robot program makes in the order of its 54 readings: a face's
// ring started at another corner or run the other way round, two faces
// stored in each other's place, every face read as a 3x3 grid. The robot
// simulator makes them (kq7robot sim --scan-mistake) and the scan doctor
// undoes them (doctor_order.h); positions and faces are those of
// docs/protocol.md (reading 9 * face + position, position 8 the centre).

#include <array>
#include <string>
#include <string_view>
#include <vector>

// One step of a mistake.
struct order_step {
  enum kind_t { rotate, mirror, swap, rows, columns } kind;
  int face = -1;  // rotate, mirror: the face as stored, -1 every face; swap: the first face
  // rotate: quarter turns late (1..3), the first reading is position 2 * arg;
  // mirror: the corner position (0, 2, 4, 6) the reversed ring starts at;
  // swap: the second face; rows, columns: 0 from the upper left corner, 1
  // from the lower left one.
  int arg = 0;
};

// Steps applied one after the other to the readings.
using scan_mistake = std::vector<order_step>;

// Where each stored reading comes from: the program stores the sensor's
// reading of facelet from[j] as reading j.
using reading_order = std::array<int, 54>;

reading_order order_of(const scan_mistake& m);

// The readings as the program stores them: out[j] = in[from[j]] for each of
// the 54 readings (three numbers each: r, g, b interleaved per reading).
std::vector<int> apply_order(const reading_order& from, const std::vector<int>& numbers);

// The sensor's readings back from the stored ones: per reading, the inverse.
void undo_order(const reading_order& from, const int* stored, int* sensor);

// "rotate:2:1", "mirror:3:4", "swap:1:3", "rotate:all:1", "rows",
// "columns:lower", steps joined by '+' ("swap:1:3+rotate:1:1"). Throws
// std::runtime_error on anything else.
scan_mistake parse_scan_mistake(std::string_view text);
std::string scan_mistake_text(const scan_mistake& m);

// What the robot program did and what to change, for the builder, and for
// each face it names how that face was read.
struct mistake_words {
  std::string sentence;
  std::vector<int> faces;
  std::vector<std::string> read_as;
};
mistake_words describe_mistake(const scan_mistake& m);
