// The refusals of a scan in the order the solver checks them, their log
// lines, and the rule that names the response.
#include "host/scan_verdict.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ScanVerdict, FirstRefusalWinsInOrder) {
  struct row {
    scan_facts facts;
    scan_refusal why;
    const char* line;
  };
  const row rows[] = {
      {{162, -1, false, -1, -1}, scan_refusal::none, ""},
      {{100, -1, false, -1, -1}, scan_refusal::incomplete, "Scan incomplete: 100 of 162 numbers"},
      // Every fault at once: the count comes first, then the range.
      {{161, 20, true, 0, 1}, scan_refusal::incomplete, "Scan incomplete: 161 of 162 numbers"},
      {{162, 20, true, 0, 1}, scan_refusal::out_of_range, "Scan out of range: facelet 20"},
      {{162, -1, true, 2, 5}, scan_refusal::ambiguous, "Scan ambiguous: centres 2 and 5 read alike"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.line);
    EXPECT_EQ(first_refusal(r.facts), r.why);
    char buf[80] = "not written";
    refusal_line(r.facts, r.why, buf, sizeof buf);
    EXPECT_EQ(std::string(buf), r.line);
  }
}

TEST(ScanVerdict, ResponseRule) {
  struct row {
    bool refused, pieces_legal, moves_solve;
    int response;
  };
  const row rows[] = {{false, true, true, 3},  {false, true, false, 5}, {false, false, false, 7},
                      {true, true, true, 7},   {true, false, true, 7}};
  for (const row& r : rows)
    EXPECT_EQ(scan_response(r.refused, r.pieces_legal, r.moves_solve), r.response)
        << r.refused << r.pieces_legal << r.moves_solve;
}

}  // namespace
