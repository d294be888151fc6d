#pragma once
// The doctor's first step: one scan from the solver's log or from a copy of
// the data file, read as the solver read it.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "doctor/doctor_report.h"

// A solver log holds "Face: " reading lines; anything else is a data file.
bool looks_like_log(std::string_view text);

// The requests of a log, each as its lines, numbered as the solver served
// them (request 1 the first): a request that lost or cut a line is one of
// them, never merged into the next.
std::vector<std::vector<std::string>> log_requests(std::string_view text);

// Why a request's lines are not whole (its reading lines not six or twelve
// in order, one cut, no answer line), "" when they are; last: the log's last
// request.
std::string request_damage(const std::vector<std::string>& lines, bool last);

// A request of the log whose reading lines cannot be read.
struct log_request_unreadable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A log read once: its requests and why each is damaged ("" when whole),
// for reading several of its scans.
struct doctor_log {
  std::vector<std::vector<std::string>> requests;
  std::vector<std::string> damage;
};
doctor_log read_log(std::string_view text);

// Scan of request n (1-based; 0: the last whole one) of a solver log, with
// the damaged requests of the log noted. Throws std::runtime_error when the
// log holds no such request, and log_request_unreadable when it is damaged.
doctor_scan scan_from_log(std::string_view text, int request, const std::string& name);
doctor_scan scan_from_log(const doctor_log& log, int request, const std::string& name);

// Scan of a data file, read as the solver reads one.
doctor_scan scan_from_data(std::string_view text, const std::string& name);

// Either of the two, told apart by content: text is what the file holds.
doctor_scan read_doctor_input(std::string_view text, const std::filesystem::path& file, int request);

// The lines of a text, without their line ends ("\n" or "\r\n").
std::vector<std::string> split_lines(std::string_view text);

bool starts_with(std::string_view s, std::string_view prefix);
