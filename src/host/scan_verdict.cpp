/*
 * Decides whether a scan is refused, words the refusal and picks the numeric answer, from the
 * arguments alone and with no state kept between calls.
 */
#include "host/scan_verdict.h"

#include <cstdio>

scan_refusal first_refusal(const scan_facts& s) {
  if (s.n_read < 162) return scan_refusal::incomplete;
  if (s.bad_facelet >= 0) return scan_refusal::out_of_range;
  if (s.alike) return scan_refusal::ambiguous;
  return scan_refusal::none;
}

int refusal_line(const scan_facts& s, scan_refusal why, char* buf, std::size_t size) {
  switch (why) {
    case scan_refusal::incomplete:
      return std::snprintf(buf, size, "Scan incomplete: %d of 162 numbers", s.n_read);
    case scan_refusal::out_of_range:
      return std::snprintf(buf, size, "Scan out of range: facelet %d", s.bad_facelet);
    case scan_refusal::ambiguous:
      return std::snprintf(buf, size, "Scan ambiguous: centres %d and %d read alike", s.alike_f1, s.alike_f2);
    case scan_refusal::none:
      break;
  }
  // Only none, or a value outside the enum, gets here; with size 0 nothing is written.
  if (size > 0) buf[0] = '\0';
  return 0;
}

int scan_response(bool refused, bool pieces_legal, bool moves_solve) {
  // moves_solve is not looked at here, so a caller may pass false before any search.
  if (refused || !pieces_legal) return 7;
  return moves_solve ? 3 : 5;
}
