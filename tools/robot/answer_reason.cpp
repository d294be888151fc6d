#include "robot/answer_reason.h"

#include "host/host_link.h"
#include "link/file_text.h"
#include "link/robot_link.h"
#include "doctor/scan_doctor.h"

namespace fs = std::filesystem;

namespace {

answer_reason from_report(const doctor_report& d, const char* source) {
  std::string finding = d.findings.empty() ? std::string() : d.findings.front();
  // Reading orders the scan cannot tell apart: the numbered findings after
  // the first name them, and one line names them all.
  for (std::size_t i = 1; d.order_ambiguous && i <= d.order.size() && i < d.findings.size(); ++i)
    finding += (i == 1 ? ": " : "; ") + d.findings[i];
  return {d.refusal, finding, source};
}

}  // namespace

int logged_requests(const fs::path& dir) {
  const std::optional<std::string> text = read_file_if_any(dir / out_log_fname);
  return text ? static_cast<int>(log_requests(*text).size()) : 0;
}

std::optional<answer_reason> reason_of_answer(const fs::path& dir, int requests_before, int rsp,
                                              std::span<const int> scan) {
  // The log, when it grew by exactly this request and logged this answer.
  if (const std::optional<std::string> text = read_file_if_any(dir / out_log_fname)) {
    if (static_cast<int>(log_requests(*text).size()) == requests_before + 1) {
      try {
        const doctor_scan s = scan_from_log(*text, requests_before + 1, out_log_fname);
        if (s.logged_response == rsp) return from_report(diagnose(s), "the solver's log");
      } catch (const std::exception&) {
        // A log the doctor cannot read: the scan sent tells the reason instead.
      }
    }
  }
  if (scan.empty()) return std::nullopt;
  const doctor_report d = diagnose(scan_from_data(data_text(scan), "the scan sent"));
  if (d.outcome != rsp) return std::nullopt;  // not the scan the solver answered
  return from_report(d, "the scan sent");
}

std::string reason_line(const answer_reason& r) {
  std::string line = "reason";
  line += " (" + r.source + "): ";
  if (!r.refusal.empty()) {
    line += "the solver refused the scan (" + r.refusal + ")";
    if (!r.finding.empty()) line += ": ";
  }
  line += r.finding.empty() && r.refusal.empty() ? "the doctor finds none; run kq7robot doctor on the log" : r.finding;
  return line;
}
