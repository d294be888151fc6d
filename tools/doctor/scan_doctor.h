#pragma once
// The scan doctor: replays one scan through the solver's own classification
// (the same functions a solve request runs) and explains the result to a
// robot builder: the outcome, the brightness, the decisions that nearly went
// the other way, impossible or unsolvable pieces, mistakes of the robot
// program in the order of its readings, and what a scan error means for the
// robot program.
//
// A pipeline, one file per step: read the input (doctor_input.h), replay
// (doctor_replay.h), rank the decisions (doctor_splits.h), the pieces
// (doctor_pieces.h), the reading order (doctor_order.h), the findings
// (doctor_findings.h); then the text (doctor_text.cpp) and the picture
// (doctor_svg.cpp), which decide nothing themselves.

#include <string>
#include <string_view>
#include <vector>

#include "doctor/doctor_input.h"
#include "doctor/doctor_report.h"
#include "doctor/doctor_words.h"

// Replays the classification of the scan and explains it; an order of the
// readings is offered only where its cube has the handedness of the cube's
// colour scheme (the usual one unless stated; from says where it came from).
// search_orders false leaves out the search of reading orders (the fuzz
// target, whose sanitizers make that search a hundred times slower).
doctor_report diagnose(const doctor_scan& s, bool search_orders = true);
// With the log the scan came from (log, and the request's number), the
// orders found are the simplest that explain every request of the log (where
// none within the search's bounds does, those of the scan alone that explain
// the most requests).
doctor_report diagnose(const doctor_scan& s, const colour_scheme& scheme, const std::string& from,
                       std::string_view log = {}, int request = 0, bool search_orders = true);

// The handedness of the cube's colours from a scan of the log that the
// solver accepted as stored (answered 3, and so by the replay): the colours
// on faces 4, 1 and 2 (top, front, right); from says which request. False
// when no request shows it.
bool scheme_of_log(std::string_view log, colour_scheme& scheme, std::string& from);

// The scan's readings put back in the order the first order finding names
// (for a group of whole-cube turns, its first member): 162 numbers, as the
// robot program should have written them. Empty when there is no such
// finding.
std::vector<int> put_back_numbers(const doctor_report& d);

// The report for a terminal (colour: ANSI escapes) or a plain file.
std::string report_text(const doctor_report& d, bool colour);
// Its turning section (doctor_turning.h), empty when no check applies.
std::string turning_text(const doctor_report& d, bool colour);

// One self-contained SVG picture: the net in the colours of the raw readings
// (the classified colour ringed where it is another), the readings put back
// in an order found, and the hue/saturation plot of the 54 facelets.
std::string report_svg(const doctor_report& d);
