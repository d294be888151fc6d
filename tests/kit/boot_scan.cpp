// The host's half of the boot test: the scans the emulated controller is
// given, and the check of the moves it answered.
//   boot_scan scan SEED FAULT   prints the data file of the seed's cube as the
//                               default sensor reads it (FAULT none or dark)
//   boot_scan check SEED FILE   exit 0 when the moves of the data file FILE
//                               (as after response 3) solve the seed's cube
#include <cstdio>
#include <cstdlib>
#include <string>

#include "link/file_text.h"
#include "link/robot_link.h"
#include "sim/robot_sim.h"
#include "sim/sensor_model.h"

int main(int argc, char* argv[]) {
  const std::string what = argc == 4 ? argv[1] : "";
  if (what != "scan" && what != "check") {
    std::fprintf(stderr, "usage: boot_scan scan SEED none|dark | boot_scan check SEED FILE\n");
    return 2;
  }
  cube c = seeded_cube(std::strtoull(argv[2], nullptr, 10));
  if (what == "scan") {
    const auto fault = fault_by_name(argv[3]);
    if (!fault) return 2;
    for (int v : scan_numbers_of(c, sensor_model{}, *fault)) std::printf("%d\r", v);
    return 0;
  }
  const auto moves = parse_moves(parse_numbers(read_file_if_any(argv[3]).value_or("")));
  if (!moves) {
    std::printf("not a move list\n");
    return 1;
  }
  apply_moves(c, *moves);
  std::printf("%zu moves: %s\n", moves->size(), c.is_solved() ? "solved" : "NOT solved");
  return c.is_solved() ? 0 : 1;
}
