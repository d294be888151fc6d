#pragma once
// The doctor's turning check. A robot that scans the cube again after making
// an answer's moves (a check scan) leaves two requests in the log: one
// answered 3 or 5 and the next. The builder marks the check scan (the
// doctor's --check): a new cube that follows an answer is no check scan, and
// nothing in the log tells the two apart. When the later cube is not what the
// moves leave, the answer is recovered (replayed, or read from a data file
// copied after it), the named turning mistakes are tried against the later
// cube, and then every consistent convention of turning (convention_search.h).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doctor/turning/answer_replay.h"
#include "doctor/turning/convention_search.h"
#include "link/net_print.h"
#include "link/robot_link.h"
#include "doctor/scan_doctor.h"
#include "doctor/turning/turn_check.h"

struct doctor_turning {
  bool applies = false;     // the request before was answered with moves (3 or 5)
  int earlier_request = 0;  // 1-based
  int earlier_response = 0;
  int moves = 0;            // the logged move count
  std::string skipped;      // why no check ran although it applies ("" when it ran)
  bool from_file = false;   // the answer came from a copied data file, not the replay
  bool replayed = false;
  answer_replay replay;
  double replay_ms = 0;     // processor time of the replay
  std::vector<std::vector<robot_move>> answers;
  turn_check check;
  bool searched = false;    // no named mistake fitted: the conventions were searched
  convention_search conventions;
  double search_ms = 0;     // processor time of that search
  // After an answer 5: the one piece left twisted or flipped in place ("" when
  // the check cube is not so).
  std::string piece;
  net_letters scanned{};    // the later cube as scanned
  int later_request = 0;    // the check scan's request (1-based)
  cube start;               // the cube the answers are turned from
  std::vector<std::string> findings;  // most important first
};

// The turning check of request n (1-based) of a log, marked by the builder
// as the check scan of request n - 1, whose scan the doctor explained as
// later. moves: the answer from a data file copied after the
// earlier request's response, when given.
// replay_cap: the orientation steps the replay may take.
doctor_turning check_robot_turning(std::string_view log_text, int n, const doctor_report& later,
                                   const std::optional<std::vector<robot_move>>& moves = std::nullopt,
                                   long replay_cap = replay_step_cap);

// Puts the check into the report of the check scan, for the text and the
// picture: the notes, the findings and the cube it should have been.
void add_turning(doctor_report& d, const doctor_turning& t);

// "the corner of faces 0, 1 and 4 (red, blue and white) is twisted in place:
// turn it back by hand" when every piece of the cube is home but one corner
// twisted or one edge flipped in place; "" otherwise. centres: its net.
std::string twisted_piece(const cube& c, const net_letters& centres);

// The moves of a data file copied after a response 3 or 5. Throws when the
// file cannot be read or holds no move list.
std::vector<robot_move> moves_from_data_file(const std::string& path);
