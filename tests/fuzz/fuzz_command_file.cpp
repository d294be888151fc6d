// Arbitrary bytes as the command file: rx_cmd yields the first number when the
// file begins (after white space) with one that fits an int, else 1 (no
// command), and never anything else.
#include <cctype>
#include <charconv>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "fuzz_scratch.h"
#include "host/host_link.h"

namespace {

// The first number as the protocol reads it, written out independently:
// C-locale white space, an optional sign, the digits; 1 when there is none
// or it does not fit an int.
int expected_command(const unsigned char* d, size_t n) {
  size_t i = 0;
  while (i < n && std::isspace(d[i])) ++i;
  const size_t sign_at = i;
  if (i < n && (d[i] == '+' || d[i] == '-')) ++i;
  const size_t digits_at = i;
  while (i < n && d[i] >= '0' && d[i] <= '9') ++i;
  if (i == digits_at) return 1;
  // from_chars takes no '+'.
  const char* first = reinterpret_cast<const char*>(d) + (d[sign_at] == '+' ? digits_at : sign_at);
  long long v = 0;
  const auto res = std::from_chars(first, reinterpret_cast<const char*>(d) + i, v);
  if (res.ec != std::errc() || v < INT_MIN || v > INT_MAX) return 1;
  return static_cast<int>(v);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_enter_scratch(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_write_file(cmd_fname, data, size);
  const int cmd = rx_cmd();
  FUZZ_CHECK(cmd == expected_command(data, size));
  return 0;
}
