#pragma once
// How a robot program turns the moves it is told, as one consistent
// convention: the face it turns for each face number (its own numbering of
// the faces, or the cube held in another orientation or mirror image) and
// what each turn value becomes on each face (-1 made as 1, half turns made
// as quarter turns, one face or every face the other way). One home for the
// simulator that makes them and the doctor that learns them from a check
// scan.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/robot_link.h"

// Turn values 1, 2, -1 as indices 0, 1, 2.
int turn_slot(int turn);
inline constexpr int slot_turn[3] = {1, 2, -1};

struct move_convention {
  // Told face f, the robot turns face face[f].
  std::array<int, 6> face{0, 1, 2, 3, 4, 5};
  // Told face f with turn t, the robot makes turn[f][turn_slot(t)].
  std::array<std::array<int, 3>, 6> turn{{{1, 2, -1}, {1, 2, -1}, {1, 2, -1}, {1, 2, -1}, {1, 2, -1}, {1, 2, -1}}};
  bool operator==(const move_convention&) const = default;
};

// The moves the robot makes when told these moves.
std::vector<robot_move> as_made(const move_convention& c, std::span<const robot_move> told);

// The face map is one of the 24 orientations of the whole cube (the cube
// held another way while turning), or one of their mirror images.
bool faces_are_rotation(const std::array<int, 6>& face);
bool faces_are_mirror(const std::array<int, 6>& face);

// Words joined by '+': "faces:354120" (told face i, the robot turns the i-th
// digit), "turns:1,2,1" (what 1, 2 and -1 become on every face), "turns:3:-1,2,1"
// (on face 3 only; after the every-face word it overrides that face). Throws
// std::runtime_error on anything else or on a face map that is no
// relabelling of the six faces.
move_convention parse_move_convention(std::string_view text);
// The same text back ("faces:012345" and no turn word for the identity).
std::string move_convention_text(const move_convention& c);
