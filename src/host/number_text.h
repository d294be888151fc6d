#pragma once
// The one rule by which the solver reads a number from text: the files of the
// protocol and the lines of the ps listing alike.

#include <cctype>
#include <climits>
#include <cstdio>

// Result of one number conversion: white space before the number is skipped,
// an optional sign and digits follow, and the number ends at the first
// non-digit (left unread).
enum class conv { ok, out_of_int, none };

// Converts one number from src into *out (set only when ok). Source has
// int get() (a character as unsigned char, or EOF) and void unget(int c),
// which gives back the character get() returned last (EOF included).
template <class Source>
conv convert_int(Source& src, int* out) {
  int c;
  do {
    c = src.get();
  } while (c != EOF && std::isspace(c));
  bool neg = false;
  if (c == '-' || c == '+') {
    neg = c == '-';
    c = src.get();
  }
  if (c == EOF || !std::isdigit(c)) {
    src.unget(c);
    return conv::none;
  }
  // Accumulate with a ceiling just above the int range, so any length of
  // digits is consumed without overflowing the accumulator.
  const long long ceiling = static_cast<long long>(INT_MAX) + 2;
  long long v = 0;
  while (c != EOF && std::isdigit(c)) {
    if (v < ceiling) v = v * 10 + (c - '0');
    c = src.get();
  }
  src.unget(c);
  if (neg) v = -v;
  if (v < INT_MIN || v > INT_MAX) return conv::out_of_int;
  *out = static_cast<int>(v);
  return conv::ok;
}

// A character source over a C string, for convert_int.
struct text_source {
  const char* p;
  int get() { return *p ? static_cast<unsigned char>(*p++) : EOF; }
  void unget(int c) {
    if (c != EOF) --p;
  }
};
