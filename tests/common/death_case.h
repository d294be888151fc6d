#pragma once
// A table row of a death test: a call that must fail one assertion, and the
// expression text that the assertion message must carry.
#include <functional>
#include <string>

struct death_case {
  const char* name;
  std::function<void()> call;
  const char* text;
};

// The expression text as a regular expression matching it literally.
inline std::string literal_regex(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}
