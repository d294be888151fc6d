#pragma once
// Why the solver answered 5 or 7, in one line, for the robot stand-in. The
// scan doctor explains it: from the solver's log in the folder the two share
// when its last request is the one just answered (the stand-in counts the
// log's requests before it sends the command), else from the scan the
// stand-in wrote.

#include <filesystem>
#include <optional>
#include <span>
#include <string>

// The solve requests in the solver's log (kq7_out.rtf) in dir; 0 when there
// is no log or it cannot be read.
int logged_requests(const std::filesystem::path& dir);

struct answer_reason {
  // The solver's scan-error line when it refused the scan ("Scan ambiguous:
  // centres 0 and 1 read alike"): the dump then shows no cube it saw.
  std::string refusal;
  std::string finding;  // the doctor's first finding ("" when it has none)
  std::string source;   // "the solver's log" or "the scan sent"
};

// The reason of answer rsp (5 or 7). requests_before: logged_requests before
// the command; scan: the numbers the stand-in wrote, empty when it wrote
// none. None when neither the log nor a scan tells it.
std::optional<answer_reason> reason_of_answer(const std::filesystem::path& dir, int requests_before, int rsp,
                                              std::span<const int> scan);

// "reason: ..." in one line.
std::string reason_line(const answer_reason& r);
