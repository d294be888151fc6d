#pragma once
// The doctor's reading-order step: for a scan answered 5 or 7 (or refused
// with two centres alike), the order in which the robot program stored its
// readings is learned from the colours of the readings (order_search.h):
// the conventions whose undoing gives a cube with the pieces of a real cube
// are found by a search over the pieces, never tried one by one; the
// simplest of them are then checked with the solver's own classification and
// kept when it accepts the readings put back in that order.

#include <string_view>
#include <vector>

#include "doctor/doctor_report.h"
#include "doctor/order_search.h"
#include "sim/scan_mistake.h"

// The mistakes of the robot program named so far one by one (one face
// turned or mirrored, every face turned, mirrored or read as a grid, two
// faces swapped, two faces swapped with one turned), simplest first: every
// one a special case of what the step learns, for measuring it.
std::vector<scan_mistake> order_candidates();

// What the search may do per scan, whatever the readings (a cube near
// solved fits countless orders): placements of faces it tries, fits it
// meets, groups of whole-cube turns it expands and keeps (each expanded
// into its 24 turns), and puts back for the solver's classification.
inline constexpr long order_search_cap = 50'000'000;
inline constexpr long order_fit_cap = 200'000;
inline constexpr long order_group_cap = 20'000;
inline constexpr int order_check_cap = 64;

// Fills d.order and d.order_ambiguous; leaves them empty for an accepted scan
// and one refused for its count of numbers or a reading out of range. Returns
// the number of full classifications it ran to check what the search found.
// caps: the bounds above unless given.
// With the log and the request the scan is (1 on), the other requests of the
// log are read too: the reading order belongs to the robot program, so it is
// the same for every scan of one log. The findings are the simplest orders
// that explain the most of the log's requests (every one, where an order
// within the bounds does; a request read as stored asks for the order as
// stored), and notes say which requests agree and which no common order
// explains.
int find_order_mistakes(doctor_report& d, const order_caps& caps = {order_search_cap, order_fit_cap, order_group_cap},
                        std::string_view log = {}, int request = 0);
