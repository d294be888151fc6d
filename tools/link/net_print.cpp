/*
 * Turns the numbers of a data file into text for people. answer_text picks the form by the
 * response number: moves become a move list, and a dump goes through dump_letters to a net of
 * letters that net_text draws row by row. Data that does not parse as its response promises falls
 * through to a plain list of numbers, so nothing is hidden from the reader.
 */
#include "link/net_print.h"

#include <cstring>
#include <span>
#include <string>

#include "colour/colour_names.h"

namespace {

// The bounds matter: strchr would find 0 as the string's end, and it converts its argument to
// char, so 370 would pass as 'r' (114).
bool is_colour_letter(int c) { return c > 0 && c < 256 && std::strchr(colour_letters, c) != nullptr; }

// Facelet readings of one drawn row of a face: stickers 2 3 4 on top,
// 1 centre 5 in the middle, 0 7 6 at the bottom.
constexpr int row_readings[3][3] = {{2, 3, 4}, {1, 8, 5}, {0, 7, 6}};

const char* ansi_background(char c) {
  switch (c) {
    case 'r': return "\x1b[97;41m";
    case 'b': return "\x1b[97;44m";
    case 'o': return "\x1b[30;48;5;208m";
    case 'g': return "\x1b[30;42m";
    case 'w': return "\x1b[30;107m";
    case 'y': return "\x1b[30;103m";
    // A letter without a colour, such as '?', is drawn plain even when colour is on.
    default: return nullptr;
  }
}

void put_row(std::string& out, const net_letters& l, int face, int row, bool colour) {
  for (int k = 0; k < 3; ++k) {
    if (k > 0) out += ' ';
    char c = l[9 * face + row_readings[row][k]];
    const char* esc = colour ? ansi_background(c) : nullptr;
    if (esc) {
      out += esc;
      out += c;
      out += "\x1b[0m";
    } else {
      out += c;
    }
  }
}

}  // namespace

net_letters dump_letters(const scan_dump& d) {
  net_letters l{};
  for (int f = 0; f < 6; ++f) {
    l[9 * f + 8] = is_colour_letter(d.centre[f]) ? static_cast<char>(d.centre[f]) : '?';
    for (int p = 0; p < 8; ++p) {
      int v = d.sticker[8 * f + p];
      // The range test comes first because v indexes the centres. A sticker of 2 shows the letter
      // of centre 2, or '?' when that centre is no colour letter.
      l[9 * f + p] = (v >= 0 && v < 6 && is_colour_letter(d.centre[v])) ? static_cast<char>(d.centre[v]) : '?';
    }
  }
  return l;
}

std::string net_text(const net_letters& l, bool colour) {
  std::string out;
  for (int row = 0; row < 3; ++row) {
    // Six spaces are one face (5 characters) and its gap, which puts face 4 above face 1 of the
    // band; face 5 below is indented the same way.
    out += "      ";
    put_row(out, l, 4, row, colour);
    out += '\n';
  }
  for (int row = 0; row < 3; ++row) {
    for (int f = 0; f < 4; ++f) {
      if (f > 0) out += ' ';
      put_row(out, l, f, row, colour);
    }
    out += '\n';
  }
  for (int row = 0; row < 3; ++row) {
    out += "      ";
    put_row(out, l, 5, row, colour);
    out += '\n';
  }
  return out;
}

std::string answer_text(int rsp, std::span<const long long> data, bool colour) {
  if (rsp == 3 || rsp == 5) {
    if (auto m = parse_moves(data)) return moves_text(*m) + '\n';
  } else if (rsp == 7) {
    if (auto d = parse_dump(data)) return "scan-error dump:\n" + net_text(dump_letters(*d), colour);
  }
  // Also reached when parse_moves or parse_dump refused the numbers.
  std::string s = "data file (" + std::to_string(data.size()) + " numbers):";
  for (long long v : data) s += ' ' + std::to_string(v);
  return s + '\n';
}
