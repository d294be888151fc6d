// Arbitrary bytes as a file given to the scan doctor: read as a solver log
// when they look like one (every request of it, then the last whole one
// explained), else as a data file; the scan explained, and its text and
// picture written. The explanation runs every step of the doctor but the
// search of reading orders: under the sanitizers and the fuzzer's coverage
// counters that search takes up to 20 s at its bound of placements, where
// the doctor itself takes a fifth of a second; it has bounds of its own.
//
// The log's requests never share or lose a line, each begins with a reading
// line, and a request is read or named as damaged, nothing else; every scan
// explained gets an outcome the solver gives and at least one finding.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "doctor/scan_doctor.h"
#include "fuzz_scratch.h"

namespace {

void explain(const doctor_scan& s) {
  const doctor_report d = diagnose(s, false);
  FUZZ_CHECK(d.outcome == 3 || d.outcome == 5 || d.outcome == 7);
  FUZZ_CHECK(!d.findings.empty() || d.outcome == 3);
  FUZZ_CHECK(d.order_fragile.size() == d.order.size());
  FUZZ_CHECK(!report_text(d, false).empty());
  const std::string svg = report_svg(d);
  FUZZ_CHECK(svg.rfind("<?xml", 0) == 0 && svg.find("</svg>") != std::string::npos);
}

// Every request of a log: read, or refused as damaged with the reason.
void read_requests(std::string_view text) {
  const std::vector<std::vector<std::string>> reqs = log_requests(text);
  std::size_t lines = 0;
  for (const std::vector<std::string>& r : reqs) {
    FUZZ_CHECK(!r.empty() && starts_with(r.front(), "Face: "));
    lines += r.size();
  }
  FUZZ_CHECK(lines <= split_lines(text).size());
  for (std::size_t k = 1; k <= reqs.size(); ++k) {
    const bool whole = request_damage(reqs[k - 1], k == reqs.size()).empty();
    try {
      const doctor_scan s = scan_from_log(text, static_cast<int>(k), "log");
      FUZZ_CHECK(whole);
    } catch (const log_request_unreadable&) {
      FUZZ_CHECK(!whole);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_enter_scratch(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!looks_like_log(text)) {
    explain(scan_from_data(text, "data"));
    return 0;
  }
  read_requests(text);
  try {
    explain(scan_from_log(text, 0, "log"));
  } catch (const log_request_unreadable&) {
    // Every request damaged: the doctor says so and explains none.
  } catch (const std::runtime_error&) {
    FUZZ_CHECK(log_requests(text).empty());  // no request at all
  }
  return 0;
}
