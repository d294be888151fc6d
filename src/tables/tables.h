#pragma once
// From the search's solutions to the raw table of a stage: every solution is
// placed at the cube_idx index of the position it solves and encoded as a
// record of the stage's size.

#include <string>
#include <vector>

#include "tables/search.h"

namespace kq7t {

// rs * (sz - 1) bytes; fails an assertion unless every index gets exactly one
// record and every record leaves the earlier stages home.
std::vector<unsigned char> make_table(int stage, const std::vector<solution>& sols);

// Writes the bytes to dir/stage<s>.bin (through a temporary file).
bool write_table(const std::string& dir, int stage, const std::vector<unsigned char>& bytes);

}  // namespace kq7t
