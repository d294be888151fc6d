#pragma once
// What the scan doctor knows about one scan, step by step of its pipeline:
// the scan as read (doctor_input.h), the replay of the solver's
// classification (doctor_replay.h), the ranking decisions (doctor_splits.h),
// the impossible pieces (doctor_pieces.h), the robot program's reading-order
// mistakes (doctor_order.h), the findings (doctor_findings.h). The text and
// the picture report it and decide nothing themselves.

#include <string>
#include <vector>

#include "cube/cube.h"
#include "host/classify_scan.h"
#include "doctor/order_search.h"
#include "sim/scan_mistake.h"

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
  int request = 0;         // its request in the solver's log (1 the first); 0 for a data file
  int n_read = 162;        // numbers the solver could read
  int bad_facelet = -1;    // first facelet with a reading outside 0..32767
  std::string bad_value;   // that reading as written, when the file shows it
  std::string stop_text;   // what stood where the reading stopped ("" at the end of the file)
  // A number written with decimals where the reading stopped: its place
  // among the numbers (1 the first) and as written; 0 when none.
  int decimal_number = 0;
  std::string decimal_text;

  // From the solver's log: only the white-balanced block was logged (the
  // first attempts accepted the scan), so r, g, b hold balanced values; the
  // solver's lines of the request; its answer (0 when the log does not say).
  bool from_log = false;
  bool balanced_only = false;
  std::vector<std::string> log_lines;
  int logged_response = 0;
  int logged_alike_f1 = -1, logged_alike_f2 = -1;  // "Scan ambiguous: centres f1 and f2"
  std::vector<std::string> log_damaged;  // the damaged requests of the log, skipped
};

// One decision between two neighbouring groups of a sorted list: facelet a
// ended the lower group, facelet b began the upper one.
struct doctor_split {
  int list = 0;  // 0 centres, 1 corners, 2 edges
  int lower = 0;  // colour numbers either side (colour_names.h)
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

// A mistake of the robot program in the order of its 54 readings which,
// undone, gives a scan the solver accepts (doctor_order.h).
struct order_finding {
  std::string sentence;  // what the program did and what to change
  // The faces it names, each with how it was read ("read a quarter turn
  // late", "read in face 3's place"), for the picture.
  std::vector<int> faces;
  std::vector<std::string> read_as;
  reading_order from{};  // where each stored reading was taken
  // Orders as simple as this one that differ from it only by a turn of the
  // whole cube (which face is called which), this one first: any is right
  // if the robot turns faces by the same numbering.
  std::vector<std::string> group;
  std::vector<reading_order> group_from;
  // The cube's colours cannot tell this order from its mirror image, which
  // is listed too.
  bool mirror_unknown = false;
};

struct doctor_report {
  doctor_scan scan;
  int outcome = 0;  // 3, 5 or 7, as the solver gives it
  classify_outcome cls{};
  std::string refusal;  // the solver's scan-error line, "" when none
  bool alike = false;   // two centres read alike
  int alike_f1 = -1, alike_f2 = -1;
  cube c;                    // the classified cube
  char letters[54] = {};     // colour letter per facelet
  int colour[54] = {};       // colour number per facelet
  int hue[54] = {}, sat[54] = {}, light[54] = {};
  // How far each facelet lay from the group beside it in the ranking by hue
  // (saturation for white), over the usual distance of the two colours, 0..1,
  // and the colour of that group.
  double certainty[54] = {};
  int nearly[54] = {};
  int largest = 0, smallest = 0;
  std::vector<doctor_split> splits;  // all decisions, least margin first
  std::vector<doctor_piece> pieces;  // impossible pieces (outcome 7)
  std::vector<int> suspects;         // facelets most likely misread
  std::vector<int> fragile;          // facelets of the closest decisions
  // Reading-order mistakes that explain a scan answered 5 or 7, simplest
  // first; two or more with the same readings cannot be told apart.
  std::vector<order_finding> order;
  bool order_ambiguous = false;  // the first ones give the same readings
  // The handedness of the cube's colour scheme, and where it was taken
  // from: an order whose put-back cube is the mirror image is never offered.
  colour_scheme scheme;
  std::string scheme_from = "the usual scheme";
  int order_mirrors = 0;  // orders accepted by the solver but dropped as the mirror image
  bool order_search_cut = false;  // the search of reading orders stopped at its bound
  // Findings on what the search could not tell: what a bound left
  // unsearched, orders that fit only as the mirror image.
  std::vector<std::string> order_notes;
  long order_search_nodes = 0;    // face placements it tried
  long order_search_fits = 0;     // orders it found that fit, whole-cube turns of one counted once
  // Findings of the robot program's turning come from a check of their own
  // and are added beside these.
  std::vector<std::string> findings;  // key sentences, most important first
  std::vector<std::string> notes;     // how the replay compares with the log
  // Per order of `order`, the fragile decisions of the readings put back in
  // it (doctor_splits.h): an order is offered as the cause only where they
  // make a confident cube, none fragile.
  std::vector<int> order_fragile;
  // The fragile decisions when the 54 readings are ranked as one list, nine
  // per colour, wherever they were stored: above 0 the sensor does not tell
  // the six colours clearly apart.
  int pooled_fragile = 0;
  // The colour each reading shows when the 54 are ranked as one list by the
  // attempt the cube came from: where it is not the colour classified, the
  // reading's list made it another (the picture rings it).
  int shows[54] = {};

  // The turning check (doctor_turning.h), when the request before this one
  // was answered with moves: how the answer was recovered, the findings, and
  // when this scan is not what the moves leave, the cube the robot should
  // have made as this scan sees it (letters as in letters).
  int turning_after = 0;  // the earlier request; 0 when no check applies
  std::vector<std::string> turning_notes;
  std::vector<std::string> turning;
  bool show_should_have_made = false;
  char should_have_made[54] = {};
};
