#pragma once
// The words of a mistake or a move as the command line names it
// ("swap:1:3", "rotate:1:1+swap:0:2", "4:-1"): the pieces between
// separators and the whole numbers among them. Shared by the reading and the
// turning mistakes and the move lists.

#include <climits>
#include <optional>
#include <string_view>
#include <vector>

// The pieces of text between the separators; one (the whole text) when
// there is none; empty pieces where separators meet.
std::vector<std::string_view> split_words(std::string_view text, char sep);

// The piece as a whole number from lo to hi; none when it is anything else
// (empty, a sign alone, text after the digits, out of range).
std::optional<int> whole_number(std::string_view word, int lo = INT_MIN, int hi = INT_MAX);
