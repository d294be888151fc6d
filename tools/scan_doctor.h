#pragma once
// The scan doctor: replays one scan through the solver's own classification
// (the same functions a solve request runs) and explains the result to a
// robot builder: the outcome, the brightness, the decisions that nearly went
// the other way, impossible or unsolvable pieces, and what a scan error means
// for the robot program.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cube/cube.h"
#include "host/classify_scan.h"

// Largest reading of a scan that the recognition benchmark (kq7recog) found
// safe: every scan of its typical and harsh sensors in this window was read.
inline constexpr int safe_largest_low = 200;
inline constexpr int safe_largest_high = 500;

// One scan as the solver had it.
struct doctor_scan {
  std::string source;  // where it came from, for people
  // Readings as the solver stored them: a missing or out-of-range one is 0.
  int r[54] = {};
  int g[54] = {};
  int b[54] = {};
  int n_read = 162;        // numbers the solver could read
  int bad_facelet = -1;    // first facelet with a reading outside 0..32767
  std::string bad_value;   // that reading as written, when the file shows it
  std::string stop_text;   // what stood where the reading stopped ("" at the end of the file)

  // From the solver's log: only the white-balanced block was logged (the
  // first attempts accepted the scan), so r, g, b hold balanced values; the
  // solver's lines of the request; its answer (0 when the log does not say).
  bool from_log = false;
  bool balanced_only = false;
  std::vector<std::string> log_lines;
  int logged_response = 0;
  int logged_alike_f1 = -1, logged_alike_f2 = -1;  // "Scan ambiguous: centres f1 and f2"
};

// A solver log holds "Face: " reading lines; anything else is a data file.
bool looks_like_log(std::string_view text);

// The requests of a log, each as its lines; request 1 is the first.
std::vector<std::vector<std::string>> log_requests(std::string_view text);

// Scan of request n (1-based; 0: the last) of a solver log. Throws
// std::runtime_error when the log holds no such request.
doctor_scan scan_from_log(std::string_view text, int request, const std::string& name);

// Scan of a data file, read as the solver reads one.
doctor_scan scan_from_data(std::string_view text, const std::string& name);

// Either of the two, told apart by content. Throws when the file cannot be read.
doctor_scan read_doctor_input(const std::filesystem::path& file, int request);

// One decision between two neighbouring groups of a sorted list: facelet a
// ended the lower group, facelet b began the upper one.
struct doctor_split {
  int list = 0;  // 0 centres, 1 corners, 2 edges
  int lower = 0;  // colour numbers either side (letters "rbogwy")
  int upper = 0;
  int cmp = 0;    // comparator whose key made the decision
  int a = -1;
  int b = -1;
  int gap = 0;        // key distance between a and b, >= 0
  double margin = 0;  // gap over the usual distance of the two colours, 0..1
};

// A piece whose stickers no cube holds.
struct doctor_piece {
  bool corner = false;
  std::vector<int> faces;     // the faces it lies on
  std::vector<int> facelets;  // its facelets, in the same order
  std::string sentence;
};

struct doctor_report {
  doctor_scan scan;
  int outcome = 0;  // 3, 5 or 7, as the solver gives it
  classify_outcome cls{};
  std::string refusal;  // the solver's scan-error line, "" when none
  int alike_f1 = -1, alike_f2 = -1;
  cube c;                    // the classified cube
  char letters[54] = {};     // colour letter per facelet
  int colour[54] = {};       // colour number per facelet
  int hue[54] = {}, sat[54] = {}, light[54] = {};
  // How far each facelet lay from the group beside it in the ranking by hue
  // (saturation for white), over the usual distance of the two colours, 0..1.
  double certainty[54] = {};
  int largest = 0, smallest = 0;
  std::vector<doctor_split> splits;  // all decisions, least margin first
  std::vector<doctor_piece> pieces;  // impossible pieces (outcome 7)
  std::vector<int> suspects;         // facelets most likely misread
  std::vector<int> fragile;          // facelets of the closest decisions
  std::vector<std::string> findings;  // key sentences, most important first
  std::vector<std::string> notes;     // how the replay compares with the log
};

// Replays the classification of the scan and explains it.
doctor_report diagnose(const doctor_scan& s);

// "face 2 position 6" (position 8 is the centre).
std::string facelet_name(int facelet);

// The report for a terminal (colour: ANSI escapes) or a plain file.
std::string report_text(const doctor_report& d, bool colour);

// One self-contained SVG picture: the net in the classified colours with the
// raw readings, and the hue/saturation plot of the 54 facelets.
std::string report_svg(const doctor_report& d);
