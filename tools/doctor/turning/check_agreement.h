#pragma once
// Several check scans of one log, marked in one doctor run. The robot
// program turns every answer the same way, so a way of turning (a named
// mistake other than a move left out or an early stop, or a convention)
// found on one check scan is tried on every other one: the ways that
// explain them all are the finding, and a check scan no common way explains
// is named.

#include <string>
#include <vector>

#include "doctor/turning/doctor_turning.h"

struct check_agreement {
  std::vector<int> compared;  // the check scans compared (their requests)
  // The ways found on any of them that explain every one, for people.
  std::vector<std::string> common;
  std::vector<std::string> findings;  // most important first
};

// checks: the turning check of each marked check scan, in request order.
check_agreement agree_over_checks(const std::vector<doctor_turning>& checks);
