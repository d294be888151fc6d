/*
 * Turns a list of steps that disturb the order of the 54 readings into one permutation, into
 * command-line text and back, and into advice in words. step_order gives the permutation of a
 * single step and order_of chains them; apply_order and undo_order then move readings by the
 * result in opposite directions. describe_mistake walks the same steps through words_of_steps,
 * which tracks the sensor face held in each stored place so that its words agree with the
 * permutation. A new kind of step therefore needs a case in step_order, the parser,
 * scan_mistake_text and words_of_steps alike.
 */
#include "sim/scan_mistake.h"

#include <algorithm>
#include <stdexcept>

#include "cube/cube_map.h"
#include "sim/mistake_words.h"

namespace {

// Positions of one face as drawn in docs/protocol.md: row 0 at the top.
constexpr int grid[3][3] = {{2, 3, 4}, {1, 8, 5}, {0, 7, 6}};

std::string join_words(const std::vector<std::string>& v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    out += i ? ", " : "";
    out += v[i];
  }
  return out;
}

// Position pos of face f by the faces that meet there, without the number.
std::string bare_place(int f, int pos) {
  if (pos == 8) return "the centre";
  // Odd positions are edges: 1, 3, 5 and 7 halve to the ring directions 0 to 3.
  if (pos % 2) return "the edge with face " + std::to_string(cm.dir(f, pos / 2));
  // Position 0 closes the ring, hence the wrap: it gives k = 3, the corner between ring 3 and ring
  // 0, while position 2 gives k = 0, between ring 0 and ring 1.
  const int k = (pos / 2 + 3) % 4;  // position 2k + 2 lies between ring k and ring k + 1
  return "the corner with faces " + std::to_string(cm.dir(f, k)) + " and " + std::to_string(cm.dir(f, (k + 1) % 4));
}

// The place of position pos on every face alike, face 1's as the example.
std::string place_of_each(int pos) {
  return "position " + std::to_string(pos) + " (on face 1, " + bare_place(1, pos) + ")";
}

// Position p of a face read as the grid, rows or columns, from the upper or
// lower left corner: the p-th position read.
int grid_position(bool columns, int from_lower, int p) {
  // Rows from the lower left give 0 7 6, 1 8 5, 2 3 4; columns from there give 0 1 2, 7 8 3, 6 5
  // 4. The flip acts on the row index alone, so reading starts on the left side either way, and p
  // = 4 is the centre in all four variants.
  const int a = p / 3, b = p % 3;
  const int row = columns ? b : a, col = columns ? a : b;
  return grid[from_lower ? 2 - row : row][col];
}

// The reading order of one step: from[j] in terms of the input.
reading_order step_order(const order_step& s) {
  reading_order from;
  // Starting from the identity lets readings that a step leaves alone, such as the centres under
  // rotate and mirror, come from themselves.
  for (int j = 0; j < 54; ++j) from[j] = j;
  for (int f = 0; f < 6; ++f) {
    const bool on = s.face < 0 || s.face == f;
    for (int p = 0; p < 9; ++p) {
      // src is set from the step's own values and not from other entries of from, so a swap needs
      // no temporary copy.
      int& src = from[9 * f + p];
      switch (s.kind) {
        case order_step::rotate:
          // A quarter turn is two ring positions: with arg 1, reading 0 comes from position 2 and
          // reading 7 wraps round to position 1.
          if (on && p < 8) src = 9 * f + (p + 2 * s.arg) % 8;
          break;
        case order_step::mirror:
          // In C++ the remainder of a negative number is not positive, hence the + 8: with arg 2,
          // reading 3 gives -1 and so position 7.
          if (on && p < 8) src = 9 * f + ((s.arg - p) % 8 + 8) % 8;
          break;
        case order_step::swap:
          if (f == s.face) src = 9 * s.arg + p;
          if (f == s.arg) src = 9 * s.face + p;
          break;
        case order_step::rows:
        case order_step::columns:
          src = 9 * f + grid_position(s.kind == order_step::columns, s.arg, p);
          break;
        case order_step::order:
          src = 9 * f + s.list[p];
          break;
        case order_step::faces:
          src = 9 * s.list[f] + p;
          break;
      }
    }
  }
  return from;
}

// Takes the whole text besides the word, so that the error quotes everything that was typed and
// not just the bad number.
int number_of(std::string_view w, int lo, int hi, std::string_view text) {
  const std::optional<int> v = whole_number(w, lo, hi);
  if (!v) throw std::runtime_error("not a scan mistake \"" + std::string(text) + "\" (see kq7robot sim --help)");
  return *v;
}

const char* late_words(int k) {
  return k == 1 ? "a quarter turn late" : k == 2 ? "a half turn late" : "three quarter turns late";
}

std::string positions_list(const reading_order& from, int f) {
  std::string s;
  for (int p = 0; p < 9; ++p) {
    if (p) s += ' ';
    // The remainder by 9 drops the face from the facelet number and leaves the position.
    s += std::to_string(from[9 * f + p] % 9);
  }
  return s;
}

}  // namespace

std::string place_name(int f, int pos) {
  return pos == 8 ? bare_place(f, pos) : bare_place(f, pos) + " (position " + std::to_string(pos) + ")";
}

reading_order order_of(const scan_mistake& m) {
  reading_order from;
  for (int j = 0; j < 54; ++j) from[j] = j;
  for (const order_step& s : m) {
    // The step rearranges what the earlier steps stored.
    const reading_order st = step_order(s);
    // Filled apart from from, which is still being read. The index runs through the later step
    // first: for swap:1:3+rotate:1:1, reading 9 has st[9] = 11, and after the swap from[11] = 29,
    // so it holds position 2 of face 3.
    reading_order next;
    for (int j = 0; j < 54; ++j) next[j] = from[st[j]];
    from = next;
  }
  return from;
}

std::vector<int> apply_order(const reading_order& from, const std::vector<int>& numbers) {
  // Guards the indexing below, so a scan cut short is refused and not read past its end.
  if (numbers.size() != 162) throw std::runtime_error("a reading order needs all 162 numbers");
  std::vector<int> out(162);
  for (int j = 0; j < 54; ++j)
    for (int ch = 0; ch < 3; ++ch) out[3 * j + ch] = numbers[3 * from[j] + ch];
  return out;
}

// Handles one number per reading, so r, g and b take a call each. from must be a permutation, or
// some sensor entries stay unwritten, and the two arrays must not overlap, since the writes land
// out of order.
void undo_order(const reading_order& from, const int* stored, int* sensor) {
  for (int j = 0; j < 54; ++j) sensor[from[j]] = stored[j];
}

// Checks the ranges that step_order needs for its indexing; steps built in other ways must keep to
// them too.
scan_mistake parse_scan_mistake(std::string_view text) {
  scan_mistake m;
  for (std::string_view part : split_words(text, '+')) {
    const std::vector<std::string_view> w = split_words(part, ':');
    order_step s{order_step::rotate, -1, 0};
    // -1 stands for every face. A swap calls number_of directly, because it needs two definite
    // faces.
    auto face = [&](std::string_view x) { return x == "all" ? -1 : number_of(x, 0, 5, text); };
    if (w[0] == "rotate" && w.size() == 3) {
      // 0 quarter turns would leave the order as it is, so the range starts at 1.
      s = {order_step::rotate, face(w[1]), number_of(w[2], 1, 3, text)};
    } else if (w[0] == "mirror" && w.size() == 3) {
      s = {order_step::mirror, face(w[1]), number_of(w[2], 0, 6, text)};
      if (s.arg % 2) throw std::runtime_error("a mirrored ring starts at a corner: position 0, 2, 4 or 6");
    } else if (w[0] == "swap" && w.size() == 3) {
      s = {order_step::swap, number_of(w[1], 0, 5, text), number_of(w[2], 0, 5, text)};
      if (s.face == s.arg) throw std::runtime_error("a swap needs two faces");
    } else if ((w[0] == "rows" || w[0] == "columns") && w.size() <= 2) {
      const bool lower = w.size() == 2 && w[1] == "lower";
      if (w.size() == 2 && !lower && w[1] != "upper")
        throw std::runtime_error("rows and columns start at the upper or the lower left corner");
      s = {w[0] == "rows" ? order_step::rows : order_step::columns, -1, lower ? 1 : 0};
    } else if ((w[0] == "order" || w[0] == "faces") && w.size() == 2) {
      s.kind = w[0] == "order" ? order_step::order : order_step::faces;
      const int n = s.kind == order_step::order ? 9 : 6;
      bool seen[9] = {};
      // The length has to be right before the loop indexes w[1]. n different digits below n then
      // form a permutation, which undo_order relies on.
      if (static_cast<int>(w[1].size()) != n)
        throw std::runtime_error(std::string(w[0]) + " takes " + std::to_string(n) + " digits, each once");
      for (int i = 0; i < n; ++i) {
        const int v = w[1][i] - '0';
        // The range is tested before seen[v], which keeps the index inside the array.
        if (v < 0 || v >= n || seen[v])
          throw std::runtime_error(std::string(w[0]) + " takes " + std::to_string(n) + " digits, each once");
        seen[v] = true;
        s.list[i] = v;
      }
    } else {
      throw std::runtime_error("not a scan mistake \"" + std::string(text) + "\" (see kq7robot sim --help)");
    }
    m.push_back(s);
  }
  return m;
}

// For valid steps the result parses back to the same steps. The corner is spelled out, so "rows"
// comes back as "rows:upper".
std::string scan_mistake_text(const scan_mistake& m) {
  std::string out;
  for (const order_step& s : m) {
    if (!out.empty()) out += '+';
    const std::string face = s.face < 0 ? "all" : std::to_string(s.face);
    switch (s.kind) {
      case order_step::rotate: out += "rotate:" + face + ":" + std::to_string(s.arg); break;
      case order_step::mirror: out += "mirror:" + face + ":" + std::to_string(s.arg); break;
      case order_step::swap: out += "swap:" + face + ":" + std::to_string(s.arg); break;
      case order_step::rows: out += std::string("rows:") + (s.arg ? "lower" : "upper"); break;
      case order_step::columns: out += std::string("columns:") + (s.arg ? "lower" : "upper"); break;
      case order_step::order:
      case order_step::faces:
        out += s.kind == order_step::order ? "order:" : "faces:";
        for (int i = 0; i < (s.kind == order_step::order ? 9 : 6); ++i) out += static_cast<char>('0' + s.list[i]);
        break;
    }
  }
  return out;
}

namespace {

// The sentence of a mistake, step by step, and for each face it names how
// that face was read.
class words_of_steps {
 public:
  mistake_words w;

  // Steps must come in the order they are applied: faces_ordered and swapped update held_, and
  // later steps look their face up in it.
  void step(const order_step& s) {
    switch (s.kind) {
      case order_step::rotate: rotated(s); break;
      case order_step::mirror: mirrored(s); break;
      case order_step::order: ordered(s); break;
      case order_step::faces: faces_ordered(s); break;
      case order_step::swap: swapped(s); break;
      case order_step::rows:
      case order_step::columns: grid(s); break;
    }
  }
  std::string sentence() const {
    std::string out;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
      out += i ? "; and " : "";
      out += parts_[i];
    }
    return out;
  }

 private:
  // Which sensor face each stored face holds, as the earlier steps leave it.
  int held_[6] = {0, 1, 2, 3, 4, 5};
  std::vector<std::string> parts_;

  // f is a sensor face, not a stored one. w.faces and w.read_as run in parallel: the first note on
  // a face adds an entry to both, and later notes are appended to its text after a comma.
  void note(int f, const std::string& how) {
    auto it = std::find(w.faces.begin(), w.faces.end(), f);
    if (it == w.faces.end()) {
      w.faces.push_back(f);
      w.read_as.emplace_back();
      it = w.faces.end() - 1;
    }
    std::string& r = w.read_as[static_cast<std::size_t>(it - w.faces.begin())];
    r += r.empty() ? "" : ", ";
    r += how;
  }
  // Looks the step's stored face up in held_: in swap:1:3+rotate:1:1 the swap leaves held_[1] = 3,
  // so the late turn is noted for face 3.
  void note_each(const order_step& s, const std::string& how) {
    for (int g = 0; g < 6; ++g)
      if (s.face < 0 || g == held_[s.face]) note(g, how);
  }
  std::string who(const order_step& s) const {
    return s.face < 0 ? "every face" : "face " + std::to_string(held_[s.face]);
  }
  // Position pos on the face of the step, or on every face.
  std::string place(const order_step& s, int pos) const {
    return s.face < 0 ? place_of_each(pos) : place_name(held_[s.face], pos);
  }
  const char* its(const order_step& s) const { return s.face < 0 ? "each face's" : "its"; }

  // The place named first is position 2 * arg, which is where step_order takes reading 0 from:
  // three quarter turns late begins at position 6.
  void rotated(const order_step& s) {
    parts_.push_back(who(s) + " was read " + late_words(s.arg) + ": " + its(s) + " first reading is " +
                     place(s, 2 * s.arg) + "; start " + its(s) + " scan at " + place(s, 0));
    note_each(s, std::string("read ") + late_words(s.arg));
  }
  // Lists the ring by the same formula as step_order, so the two must change together: from
  // position 4 the order is 4 3 2 1 0 7 6 5.
  void mirrored(const order_step& s) {
    std::string order;
    for (int p = 0; p < 8; ++p) {
      order += p ? " " : "";
      order += std::to_string(((s.arg - p) % 8 + 8) % 8);
    }
    parts_.push_back(who(s) + " was read mirrored: " + its(s) + " ring ran counter-clockwise from " +
                     place(s, s.arg) + ", positions " + order + "; run it clockwise from " + place(s, 0) +
                     ", positions 0 to 7");
    note_each(s, "read mirrored from position " + std::to_string(s.arg));
  }
  // One order holds for all six faces, so face 1 serves as the example. bare_place leaves the
  // position numbers out, as order already lists them.
  void ordered(const order_step& s) {
    std::string order, places;
    for (int p = 0; p < 9; ++p) {
      order += p ? " " : "";
      order += std::to_string(s.list[p]);
      places += p ? ", " : "";
      places += bare_place(1, s.list[p]);
    }
    parts_.push_back("every face's nine readings were stored as positions " + order +
                     " (8 is the centre), not 0 to 8: on face 1, readings 9 to 17 were taken at " + places +
                     "; store each face's readings as positions 0 to 7 clockwise from " + place_of_each(0) +
                     ", then the centre");
    note_each(s, "read as positions " + order);
  }
  void faces_ordered(const order_step& s) {
    int next[6];
    std::vector<std::string> moved;
    std::string order;
    for (int g = 0; g < 6; ++g) {
      // list names stored faces, so held_ gives the sensor face behind each. next is separate
      // because held_ is still read for later g.
      next[g] = held_[s.list[g]];
      order += g ? " " : "";
      order += std::to_string(next[g]);
      // Compared with held_[g] and not with g, so that the words cover what this step moves and
      // not what an earlier step had already moved.
      if (next[g] != held_[g])
        moved.push_back("the readings stored as face " + std::to_string(g) + " (readings " + std::to_string(9 * g) +
                        " to " + std::to_string(9 * g + 8) + ") are of face " + std::to_string(next[g]));
    }
    parts_.push_back("the faces were stored in the order " + order + ": " + join_words(moved) +
                     "; store the faces in the order 0 to 5");
    for (int g = 0; g < 6; ++g)
      if (next[g] != held_[g]) note(next[g], "read in face " + std::to_string(g) + "'s place");
    std::copy(next, next + 6, held_);
  }
  void swapped(const order_step& s) {
    // a and b are sensor faces, while s.face and s.arg are the places they are stored in; a ends
    // up in place s.arg and b in place s.face.
    const int a = held_[s.face], b = held_[s.arg];
    parts_.push_back("faces " + std::to_string(a) + " and " + std::to_string(b) +
                     " were read in each other's place: the readings stored as face " + std::to_string(s.face) +
                     " (readings " + std::to_string(9 * s.face) + " to " + std::to_string(9 * s.face + 8) +
                     ") are of face " + std::to_string(b) + " and the other way round; swap the two in the "
                     "program's scan order");
    note(a, "read in face " + std::to_string(s.arg) + "'s place");
    note(b, "read in face " + std::to_string(s.face) + "'s place");
    std::swap(held_[s.face], held_[s.arg]);
  }
  void grid(const order_step& s) {
    // Must match grid_position: arg 1 starts at the lower left corner, position 0, and arg 0 at
    // the upper left, position 2.
    const std::string how = std::string(s.kind == order_step::rows ? "row by row" : "column by column") +
                            " from position " + (s.arg ? "0" : "2");
    parts_.push_back("every face was read as a 3x3 grid, " + how + " (on face 1, " + bare_place(1, s.arg ? 0 : 2) +
                     "), positions " + positions_list(step_order(s), 0) +
                     " with the centre fifth, not in ring order: read positions 0 to 7 clockwise from " +
                     place_of_each(0) + ", then the centre");
    note_each(s, "read " + how);
  }
};

}  // namespace

mistake_words describe_mistake(const scan_mistake& m) {
  words_of_steps words;
  for (const order_step& s : m) words.step(s);
  mistake_words w = words.w;
  w.sentence = words.sentence();
  return w;
}

// The faces step goes first, so the holds after it apply to faces as stored, and the shared order
// comes last. A shuffle may draw the identity, which leaves a step that changes nothing. How
// std::shuffle uses the engine is up to the library, so one seed can give different conventions on
// different platforms.
scan_mistake random_convention(std::mt19937_64& rng, int family) {
  scan_mistake m;
  if (family & 4) {
    order_step s{order_step::faces, -1, 0};
    for (int f = 0; f < 6; ++f) s.list[f] = f;
    // A faces step reads six entries; the last three stay 0 and must not be shuffled in.
    std::shuffle(s.list.begin(), s.list.begin() + 6, rng);
    m.push_back(s);
  }
  if (family & 2)
    for (int f = 0; f < 6; ++f) {
      // Eight holds, equally likely: 0 is the proper one, 1 to 3 are late turns, and 4 to 7 are
      // mirrored from corner 0, 2, 4 or 6, so h = 5 mirrors from position 2.
      const int h = static_cast<int>(rng() % 8);
      if (h >= 1 && h <= 3) m.push_back({order_step::rotate, f, h});
      if (h >= 4) m.push_back({order_step::mirror, f, 2 * (h - 4)});
    }
  if (family & 1) {
    order_step s{order_step::order, -1, 0};
    for (int p = 0; p < 9; ++p) s.list[p] = p;
    std::shuffle(s.list.begin(), s.list.end(), rng);
    m.push_back(s);
  }
  return m;
}
