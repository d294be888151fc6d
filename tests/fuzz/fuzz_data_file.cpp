// Arbitrary bytes as the data file of one solve request, served as the solver
// serves it: reading, metrics, the classification attempts, the scan checks,
// both validity checks, the search and the proof of its answer. The search
// runs under a clock that jumps past every deadline, so it stops at the
// first step where it reads the clock: after the steps that the bound on a
// step's advance lets go unread from its start (kq7_step_clock_bound).
//
// Every outcome must be a legal answer: response 3 with a move list that
// solves the classified cube, 5 with a move list that does not, or 7 with a
// well-formed scan-error dump.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "colour/scan_data.h"
#include "cube/cube.h"
#include "cube/search_hooks.h"
#include "fuzz_scratch.h"
#include "host/classify_scan.h"
#include "host/host_link.h"
#include "host/solve_request.h"
#include "link/file_text.h"
#include "link/robot_link.h"

namespace {

// 2^30 ticks per reading: far past any deadline set one reading earlier, and
// the 32-bit difference the search takes stays positive.
clock_t jumping_clock() {
  static uint32_t now = 0;
  now += 1u << 30;
  return static_cast<clock_t>(now);
}

int channel_max(const int* v) {
  int m = 1;
  for (int j = 0; j < n_facelets; ++j)
    if (v[j] > m) m = v[j];
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_enter_scratch(argc, argv);
  prepare_solve_request();
  kq7_clock = jumping_clock;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_write_file(dat_fname, data, size);
  const int rsp = serve_solve_request();

  std::vector<long long> numbers;
  try {
    numbers = parse_numbers(read_file_if_any(dat_fname).value_or(""));
  } catch (const std::runtime_error&) {
    fuzz_fail("the answer holds something other than numbers");
  }
  if (rsp == 7) {
    const std::optional<scan_dump> d = parse_dump(numbers);
    FUZZ_CHECK(d.has_value());
    // Six different colour letters, and every sticker names a face.
    const std::string letters = "bgorwy";
    unsigned seen = 0;
    for (int c : d->centre) {
      const size_t k = letters.find(static_cast<char>(c));
      FUZZ_CHECK(k != std::string::npos);
      seen |= 1u << k;
    }
    FUZZ_CHECK(seen == 0x3F);
    for (int s : d->sticker) FUZZ_CHECK(0 <= s && s < 6);
    return 0;
  }
  FUZZ_CHECK(rsp == 3 || rsp == 5);
  const std::optional<std::vector<robot_move>> moves = parse_moves(numbers);
  FUZZ_CHECK(moves.has_value());
  FUZZ_CHECK(moves->size() <= static_cast<size_t>(cube::max_moves));

  // The classified cube again, from the readings the request stored: the
  // classification is deterministic, and a searched scan was read in full.
  cube c;
  classify_scan(c, channel_max(r), channel_max(g), channel_max(b));
  FUZZ_CHECK(c.valid_pieces());
  for (const robot_move& m : *moves) c.rot(m.face, m.turn);
  FUZZ_CHECK(c.is_solved() == (rsp == 3));
  return 0;
}
