#pragma once
// Cube nets as text for people: the same unfolded layout the solver's log
// uses (face 4 on top, the band 0 1 2 3, face 5 below), one letter per
// facelet, optionally in colour for a terminal.

#include <array>
#include <span>
#include <string>

#include "link/robot_link.h"

// One letter per facelet, index 9 * face + reading (reading 8 is the centre).
using net_letters = std::array<char, 54>;

// The letters a scan-error dump shows: a centre shows its colour letter, a
// sticker holding face v shows the letter of face v's centre; anything that
// is no colour letter (colour_names.h) shows as '?'.
net_letters dump_letters(const scan_dump& d);

// Nine lines, each ended by '\n'. With colour, each known letter is drawn on
// its colour with ANSI escapes.
std::string net_text(const net_letters& letters, bool colour);

// The data file in readable form after response rsp: the move list for 3 and
// 5, the dump as a net of letters for 7, the raw numbers otherwise.
std::string answer_text(int rsp, std::span<const long long> data, bool colour);
