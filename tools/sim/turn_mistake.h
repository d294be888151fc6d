#pragma once
// The mistakes a robot program makes while turning the answer's moves: one
// face turned the other way, every face turned the other way, half turns made
// as quarter turns or the reverse, two faces confused, a move left out, a stop
// after k moves. One home for the simulator that makes them and the doctor
// that looks for them.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/robot_link.h"

enum class turn_kind {
  none,
  reverse,          // face a always turned the other way
  reverse_all,      // every face turned the other way
  half_as_quarter,  // half turns made as one quarter turn (a: 1 clockwise, -1 anticlockwise)
  quarter_as_half,  // quarter turns made as half turns
  confuse,          // told face a, the robot turns face b
  swap,             // faces a and b turned in each other's place
  skip,             // move a (1-based) left out
  stop,             // stopped after a moves
};

struct turn_mistake {
  turn_kind kind = turn_kind::none;
  int a = 0;
  int b = 0;
  bool operator==(const turn_mistake&) const = default;
};

// "reverse:2", "reverse-all", "half-as-quarter" (or ":-1"), "quarter-as-half",
// "confuse:1:3", "swap:1:3", "skip:5", "stop:7", "none". Throws
// std::runtime_error on anything else.
turn_mistake parse_turn_mistake(std::string_view text);
// The same text back.
std::string turn_mistake_text(const turn_mistake& m);

// The moves the robot makes when told these moves with this mistake.
std::vector<robot_move> as_turned(const turn_mistake& m, std::span<const robot_move> told);

// Index (0-based) of the first told move the mistake changes; none when it
// changes none of them.
std::optional<int> first_changed(const turn_mistake& m, std::span<const robot_move> told);

// Every mistake that changes at least one of these moves, simplest first.
std::vector<turn_mistake> mistakes_for(std::span<const robot_move> told);

// What the mistake is and what to change in the robot program, for people.
std::string turn_mistake_sentence(const turn_mistake& m);
