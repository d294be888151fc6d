#pragma once
// Small pieces of the doctor's sentences, shared by its steps and reports.

#include <string>
#include <vector>

// "face 2 position 6" (position 8 is the centre).
std::string facelet_name(int facelet);

// The parts with sep between them.
std::string join(const std::vector<std::string>& parts, const char* sep);

// 0.456 as "46 %".
std::string percent(double fraction);
