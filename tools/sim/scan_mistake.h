#pragma once
// Mistakes a robot program makes in the order of its 54 readings: a face's
// ring started at another corner or run the other way round, two faces
// stored in each other's place, every face read as a 3x3 grid, and in
// general every face's nine readings stored in any order and the six faces
// stored in any order. The robot
// simulator makes them (kq7robot sim --scan-mistake) and the scan doctor
// undoes them (doctor_order.h); positions and faces are those of
// docs/protocol.md (reading 9 * face + position, position 8 the centre).

#include <array>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// One step of a mistake.
struct order_step {
  enum kind_t { rotate, mirror, swap, rows, columns, order, faces } kind;
  int face = -1;  // rotate, mirror: the face as stored, -1 every face; swap: the first face
  // rotate: quarter turns late (1..3), the first reading is position 2 * arg;
  // mirror: the corner position (0, 2, 4, 6) the reversed ring starts at;
  // swap: the second face; rows, columns: 0 from the upper left corner, 1
  // from the lower left one.
  int arg = 0;
  // order: the position stored as each reading of every face (list[p] for
  // reading p, a permutation of 0..8); faces: the face stored in each face's
  // place (list[f] for f < 6, a permutation of 0..5).
  std::array<int, 9> list{};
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
// "columns:lower", "order:801234567" (every face's readings, the position
// each is taken at), "faces:102345" (the face stored in each face's place),
// steps joined by '+' ("swap:1:3+rotate:1:1"). Throws std::runtime_error on
// anything else.
scan_mistake parse_scan_mistake(std::string_view text);

// A reading convention drawn at random from the families of `family`'s bits:
// 1 a shared order of the nine readings, 2 a hold per face, 4 an order of the
// faces.
scan_mistake random_convention(std::mt19937_64& rng, int family);
std::string scan_mistake_text(const scan_mistake& m);

// Where position pos (0..8) of face f lies, by the faces that meet there:
// "the corner with faces 5 and 3 (position 0)", "the edge with face 4
// (position 3)", "the centre".
std::string place_name(int f, int pos);

// What the robot program did and what to change, for the builder, and for
// each face it names how that face was read.
struct mistake_words {
  std::string sentence;
  std::vector<int> faces;
  std::vector<std::string> read_as;
};
mistake_words describe_mistake(const scan_mistake& m);
