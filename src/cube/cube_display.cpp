// The cube drawn as an unfolded net of centre letters, for the log.
#include <iostream>

#include "cube/cube.h"

namespace {

// Sticker positions per row of a face block; -1 is the centre.
constexpr int rows[3][3] = {{2, 3, 4}, {1, -1, 5}, {0, 7, 6}};

}  // namespace

void cube::display_line(int f, int line) {
  if (line < 0 || line > 2) return;
  for (int i = 0; i < 3; ++i) {
    int p = rows[line][i];
    int v = p < 0 ? f : sticker[f][p];
    if (i > 0) std::cout << ' ';
    std::cout << static_cast<char>(centre[v]);
  }
}

void cube::display() {
  for (int line = 0; line < 3; ++line) {
    std::cout << "      ";
    display_line(4, line);
    std::cout << std::endl;
  }
  for (int line = 0; line < 3; ++line) {
    for (int f = 0; f < 4; ++f) {
      if (f > 0) std::cout << ' ';
      display_line(f, line);
    }
    std::cout << std::endl;
  }
  for (int line = 0; line < 3; ++line) {
    std::cout << "      ";
    display_line(5, line);
    std::cout << std::endl;
  }
}
