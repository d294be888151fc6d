/*
 * Turns facelets, lists and fractions into report wording; facelet 24, divided by nine, is face 2
 * position 6.
 */
#include "doctor/doctor_words.h"

std::string facelet_name(int x) { return "face " + std::to_string(x / 9) + " position " + std::to_string(x % 9); }

std::string join(const std::vector<std::string>& v, const char* sep) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) out += (i ? sep : "") + v[i];
  return out;
}

// Adding 0.5 before the truncating cast rounds to nearest: 0.456 gives 46.1, then 46.
std::string percent(double m) { return std::to_string(static_cast<int>(m * 100 + 0.5)) + " %"; }
