#pragma once
// Checks four move tables against their contract without the producer's
// search: file sizes, no empty record, the record format, every record
// bringing its stage home from the position of its index, the order of moves
// on one axis, the first move of stage 3 records, the number of records of
// every length (with correctness this proves every record shortest) and the
// records whose bytes the contract fixes.

#include <cstddef>
#include <string>
#include <vector>

namespace kq7t {

struct table_view {
  const unsigned char* data = nullptr;
  size_t size = 0;
};

struct verify_report {
  std::vector<std::string> errors;  // the contract is broken
  std::vector<std::string> notes;   // allowed, but worth a line in the output
  long long lengths[4][18] = {};    // records per stage and length
  bool ok() const { return errors.empty(); }
};

// Checks all four tables; stops listing errors after max_errors of them.
verify_report verify_tables(const table_view (&t)[4], size_t max_errors = 20);

// The records of each length that a stage's table must hold.
long long required_count(int stage, int length);

}  // namespace kq7t
