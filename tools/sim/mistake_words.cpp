/*
 * Cuts command words at a separator and reads the pieces as bounded whole numbers, answering a bad
 * number with an empty optional.
 */
#include "sim/mistake_words.h"

#include <charconv>

std::vector<std::string_view> split_words(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  std::size_t pos = 0;
  while (true) {
    const std::size_t at = text.find(sep, pos);
    out.push_back(text.substr(pos, at == std::string_view::npos ? std::string_view::npos : at - pos));
    if (at == std::string_view::npos) return out;
    pos = at + 1;
  }
}

std::optional<int> whole_number(std::string_view word, int lo, int hi) {
  int v = 0;
  auto [p, e] = std::from_chars(word.data(), word.data() + word.size(), v);
  // from_chars reads "3x" as 3, so only the end pointer shows the leftover text.
  if (word.empty() || e != std::errc() || p != word.data() + word.size() || v < lo || v > hi) return std::nullopt;
  return v;
}
