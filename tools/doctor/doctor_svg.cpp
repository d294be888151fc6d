// The scan doctor's picture: one SVG file, no scripts, no fonts or images
// from elsewhere. Left the net, each facelet filled with the colour of its
// own reading and ringed in its classified colour where that is another;
// right the hue/saturation plot of the 54 facelets with the group
// boundaries; below, for an order of the readings, the readings as stored
// beside the readings put back in it; then the findings.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "colour/colour_names.h"
#include "doctor/doctor_findings.h"
#include "doctor/scan_doctor.h"
#include "sim/scan_mistake.h"

namespace {

// Indexed by colour number: 0 red, 1 blue, 2 orange, 3 green, 4 white, 5 yellow. The ranking step
// uses the same numbers, and small_net turns a letter into an index by its place in
// colour_letters, so the three orders must change together.
constexpr const char* fill_of[6] = {"#d32f2f", "#1e63c4", "#f57c00", "#2e8b3e", "#f4f4f0", "#fbd234"};
// Indexed by the list field of a doctor_split. The ranking step also knows a list 3 of all 54
// readings, but its decisions are counted there and not put into d.splits, so three entries are
// enough.
constexpr const char* list_names[3] = {"centres", "corners", "edges"};
// Dash pattern of a boundary line, by list. The empty string for corners means a solid line:
// plot_splits_svg tests the first character and then leaves the attribute out.
constexpr const char* list_dash[3] = {"2 3", "", "7 4"};

// Where a face is drawn in the net, in face widths: 4 on top of 1, the band
// 0 1 2 3, 5 below 1.
constexpr int face_col[6] = {0, 1, 2, 3, 1, 1};
// With face_col this makes a net four faces wide and three high. The layout relies on that size
// where it reserves 12 cells of width and 9 cells of height for a small net.
constexpr int face_row[6] = {1, 1, 1, 1, 0, 2};
// Drawn cell of each reading: row 0 shows 2 3 4, row 1 shows 1 8 5, row 2 shows 0 7 6.
constexpr int cell_row[9] = {2, 1, 0, 0, 0, 1, 2, 2, 1};
// Readings 0 to 7 run clockwise round the face from the bottom left cell, and 8 is the centre.
// Reading 4, for example, is drawn at row 0, column 2, the top right cell.
constexpr int cell_col[9] = {0, 0, 0, 1, 2, 2, 2, 1, 1};

// Goes over the input once, so the ampersand of an entity just written is not escaped again: a<b
// becomes a&lt;b. The apostrophe is left as it is, since the attributes written here are in double
// quotes.
std::string esc(const std::string& s) {
  std::string o;
  for (char c : s) {
    switch (c) {
      case '&': o += "&amp;"; break;
      case '<': o += "&lt;"; break;
      case '>': o += "&gt;"; break;
      case '"': o += "&quot;"; break;
      default: o += c;
    }
  }
  return o;
}

// One decimal is a tenth of a pixel. The decimal mark comes from the C locale, and SVG numbers
// need a point, so the numeric locale must be one that writes a point.
std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}

// Greedy word wrap at width characters.
std::vector<std::string> wrap(const std::string& text, std::size_t width) {
  // Width counts bytes, so the bullet put before a finding counts as three. Runs of white space
  // become one space, and blank text gives no lines.
  std::vector<std::string> out;
  std::istringstream ws(text);
  std::string word, line;
  while (ws >> word) {
    // The test on an empty line lets a first word longer than width stand whole instead of pushing
    // an empty line before it. Words are not cut, so a line can exceed width by one long word.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out.push_back(line);
      // The two leading spaces mark a continuation line. The drawing code looks for them to choose
      // the indent, so a change here must be made there too.
      line = "  " + word;
    } else {
      line += (line.empty() ? "" : " ") + word;
    }
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

bool contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// The colour a reading shows, on one scale for the whole scan (its largest
// reading full brightness), as "#rrggbb".
std::string reading_fill(const doctor_report& d, int r, int g, int b) {
  // A scan of zeros has a largest reading of 0, and the lower bound of 1 keeps the division below
  // defined.
  const long top = std::max(1, d.largest);
  // Room for the hash sign, six hex digits and the closing zero. The clamp to 0..255 keeps each
  // channel at two digits, which this size depends on.
  char out[8];
  // With a largest reading of 400, a reading of 200 gives 255 * 200 / 400 = 127, written 7f. The
  // long constant keeps the product from being computed in int.
  auto ch = [&](int v) { return static_cast<int>(std::clamp(255L * v / top, 0L, 255L)); };
  std::snprintf(out, sizeof out, "#%02x%02x%02x", ch(r), ch(g), ch(b));
  return out;
}

// Dark ink on a light fill, light ink on a dark one.
const char* ink_on(const doctor_report& d, int r, int g, int b) {
  const long top = std::max(1, d.largest);
  // The weights add up to 1000, so the limit is 55 % of the largest reading. With a largest of 400
  // the limit is 220000: a grey reading of 300 gives 300000 and dark ink, one of 200 gives 200000
  // and white ink.
  return 299L * r + 587L * g + 114L * b > 550L * top ? "#1a1a1a" : "#ffffff";
}

// The nine readings of each face as a small net at (x, y), cell pixels a
// facelet, each filled with the colour of its reading.
void reading_net(std::ostringstream& o, const doctor_report& d, int x, int y, int cell, const int* r, const int* g,
                 const int* b, const char* cls) {
  for (int f = 0; f < 6; ++f)
    for (int k = 0; k < 9; ++k) {
      const int i = 9 * f + k;
      // Three cells per face, plus 4 pixels between neighbouring faces. With 20-pixel cells,
      // reading 4 of face 2 lands at x + (6 + 2) * 20 + 8 = x + 168. The rectangles are drawn one
      // pixel smaller than the cell, which leaves a thin gap between them.
      const int cx = x + (3 * face_col[f] + cell_col[k]) * cell + face_col[f] * 4;
      const int cy = y + (3 * face_row[f] + cell_row[k]) * cell + face_row[f] * 4;
      o << "<rect class=\"" << cls << "\" data-facelet=\"" << i << "\" x=\"" << cx << "\" y=\"" << cy
        << "\" width=\"" << cell - 1 << "\" height=\"" << cell - 1 << "\" fill=\"" << reading_fill(d, r[i], g[i], b[i])
        << "\" stroke=\"#777\" stroke-width=\"0.5\"><title>" << esc(facelet_name(i)) << ": reading " << r[i] << ", "
        << g[i] << ", " << b[i] << "</title></rect>\n";
    }
}

// A small net of letters at (x, y), cell pixels a facelet; facelets that
// differ from other (when given) are outlined.
void small_net(std::ostringstream& o, int x, int y, int cell, const char* letters, const char* other) {
  for (int f = 0; f < 6; ++f)
    for (int k = 0; k < 9; ++k) {
      const int i = 9 * f + k;
      // strchr also finds the zero that ends the string, so a letter of 0, as in an array not
      // filled, gives a pointer that is not null. The test of *at below sends that case to the
      // grey fill with the unknown letters.
      const char* at = std::strchr(colour_letters, letters[i]);
      const int c = at && *at ? static_cast<int>(at - colour_letters) : -1;
      const int cx = x + (3 * face_col[f] + cell_col[k]) * cell + face_col[f] * 4;
      const int cy = y + (3 * face_row[f] + cell_row[k]) * cell + face_row[f] * 4;
      // Without a second net nothing is outlined. The comparison is by letter, so both nets must
      // use the letters of colour_letters.
      const bool differs = other && other[i] != letters[i];
      o << "<rect class=\"turn-facelet\" x=\"" << cx << "\" y=\"" << cy << "\" width=\"" << cell - 1
        << "\" height=\"" << cell - 1 << "\" fill=\"" << (c >= 0 ? fill_of[c] : "#bbb") << "\" stroke=\""
        << (differs ? "#111" : "#777") << "\" stroke-width=\"" << (differs ? 2.5 : 0.5) << "\"><title>"
        << esc(facelet_name(i)) << (differs ? ": not as it should be" : "") << "</title></rect>\n";
    }
}

// The turning check: its notes and findings, and the cube the robot should
// have made beside the one it scanned, the facelets that differ outlined.
void turning_svg(std::ostringstream& o, const doctor_report& d, const std::vector<std::string>& lines, int y,
                 int small) {
  o << "<g id=\"turning\"><text x=\"30\" y=\"" << y << "\" font-size=\"15\" font-weight=\"bold\" "
    << "fill=\"#222\">Turning check: request " << d.turning_after << ", then this scan</text>\n";
  // SVG drops leading spaces of a text by default, so the indent of a continuation line has to
  // come from its x. The step of 18 pixels per line is the one layout_of reserves.
  for (std::size_t i = 0; i < lines.size(); ++i)
    o << "<text x=\"" << (lines[i].rfind("  ", 0) == 0 ? 46 : 34) << "\" y=\"" << y + 24 + 18 * static_cast<int>(i)
      << "\" font-size=\"13\" fill=\"#333\">" << esc(lines[i]) << "</text>\n";
  if (d.show_should_have_made) {
    const int ny = y + 24 + 18 * static_cast<int>(lines.size()) + 30;
    // A small net is 12 cells and three 4-pixel gaps wide, 204 pixels at a cell of 16, so the
    // second one starts at x = 302, 68 pixels to the right of the first.
    const int right = 30 + 12 * small + 80;
    o << "<text x=\"30\" y=\"" << ny - 10 << "\" font-size=\"13\" fill=\"#444\">should have made</text>\n"
      << "<text x=\"" << right << "\" y=\"" << ny - 10 << "\" font-size=\"13\" fill=\"#444\">scanned "
      << "(outlined: not as it should be)</text>\n";
    // The expected cube is drawn plain and the scanned one is compared with it, so the outlines
    // appear on the right-hand net.
    small_net(o, 30, ny, small, d.should_have_made, nullptr);
    small_net(o, right, ny, small, d.letters, d.should_have_made);
  }
  o << "</g>\n";
}

// The layout in pixels and the text lines of one picture.
struct picture {
  // The members are initialised in the order they are declared, and later ones are computed from
  // earlier ones, so that order must be kept. These values give face_w = 3 * 44 + 2 * 3 = 138,
  // plot_x = 30 + 552 + 36 + 70 = 688 and width = 1118.
  int cell = 44, gap = 3, face_gap = 12;
  int face_w = 3 * cell + 2 * gap;
  int net_x = 30, net_y = 130;
  int plot_x = net_x + 4 * face_w + 3 * face_gap + 70, plot_y = net_y + 10;
  int plot_w = 400, plot_h = 300;
  int width = plot_x + plot_w + 30;
  std::vector<std::string> findings;
  // How each face a reading-order finding names was read, one line each,
  // and per face for its outline.
  std::vector<std::string> order_lines;
  // Indexed by face number. An empty string means no order names the face, and net_svg then draws
  // no outline round it.
  std::vector<std::string> read_as = std::vector<std::string>(6);
  int order_y = 0, text_y = 0;
  // The readings as stored and put back in the first order found, side by side.
  int put_back_y = 0, small_put_back = 20;
  // The turning check below the findings: its lines, then the two small nets.
  std::vector<std::string> turning;
  int turn_y = 0, small = 16, height = 0;
  // Facelets to be framed in red. It stays empty when a reading order is the cause of the scan's
  // trouble, and a facelet that lies in two listed pieces can appear twice, which does no harm to
  // a membership test.
  std::vector<int> impossible;
};

// Wraps the texts first, because the number of lines decides how far down the next block starts:
// order lines, put-back nets, findings, turning check, then the total height. The drawing
// functions repeat the same steps of 18 pixels, so a changed line height must be changed in both
// places.
picture layout_of(const doctor_report& d) {
  picture p;
  for (const std::string& f : d.findings)
    for (const std::string& l : wrap("\xe2\x80\xa2 " + f, 150)) p.findings.push_back(l);
  // The lines are numbered only when there are several orders, as in "2. face 3: read a quarter
  // turn late". faces and read_as run in parallel, so read_as needs an entry for each face.
  for (std::size_t i = 0; i < d.order.size(); ++i)
    for (std::size_t j = 0; j < d.order[i].faces.size(); ++j) {
      const int f = d.order[i].faces[j];
      std::string line;
      if (d.order.size() > 1) line = std::to_string(i + 1) + ". ";
      line += "face ";
      line += std::to_string(f);
      line += ": ";
      p.order_lines.push_back(line + d.order[i].read_as[j]);
      // A face named by more than one order collects the readings of them in one tooltip, joined
      // by "; or ", since the orders are alternatives.
      if (!p.read_as[f].empty()) p.read_as[f] += "; or ";
      p.read_as[f] += d.order[i].read_as[j];
    }
  // Below three rows of faces: 130 + 3 * 138 + 2 * 12 + 50 = 618. The net's legend uses the same
  // sum with 22 in place of 50 and so stands 28 pixels higher.
  p.order_y = p.net_y + 3 * p.face_w + 2 * p.face_gap + 50;
  p.put_back_y = p.order_y + 24 + 18 * static_cast<int>(p.order_lines.size()) + 24;
  // Without order lines the findings start at 628. With two lines put_back_y is 702, and the two
  // nets of nine 20-pixel cells push the findings to 916. The test on order_lines matches the one
  // that decides whether the nets are drawn.
  p.text_y = p.order_y + 10 +
             (p.order_lines.empty() ? 0 : p.put_back_y - p.order_y + 9 * p.small_put_back + 24);
  for (const std::string& n : d.turning_notes)
    for (const std::string& l : wrap(n, 150)) p.turning.push_back(l);
  for (const std::string& f : d.turning)
    for (const std::string& l : wrap("\xe2\x80\xa2 " + f, 150)) p.turning.push_back(l);
  // The place is computed even when no turning check applies, because the total height is measured
  // from it.
  p.turn_y = p.text_y + 26 + 18 * static_cast<int>(p.findings.size()) + 30;
  // The extra 9 * small + 70 holds the captions and the pair of small nets. Both conditions are
  // repeated where the block is drawn; if they differed, the picture would have an empty strip or
  // be cut off at the bottom.
  const int turn_h = d.turning_after > 0 ? 26 + 18 * static_cast<int>(p.turning.size()) +
                                               (d.show_should_have_made ? 9 * p.small + 70 : 0)
                                         : 0;
  p.height = p.turn_y - 10 + turn_h + 20;
  // An order that explains the scan blames no sticker.
  if (!order_is_cause(d))
    for (const doctor_piece& piece : d.pieces)
      for (int x : piece.facelets) p.impossible.push_back(x);
  return p;
}

// Header: source and outcome.
void header_svg(std::ostringstream& o, const doctor_report& d) {
  const char* badge = d.outcome == 3 ? "#2e7d32" : d.outcome == 5 ? "#e08a00" : "#c62828";
  // Outcomes other than 3 and 5 count as scan errors. The refusal tells the two kinds apart: with
  // no refusal line the scan was classified but gave no legal set of pieces, and otherwise the
  // refusal itself is added in brackets.
  const char* meaning = d.outcome == 3   ? "the solver returns moves that solve the cube"
                        : d.outcome == 5 ? "moves that cannot solve it: the arrangement is unsolvable"
                        : d.refusal.empty() ? "scan error: no legal set of pieces, no moves"
                                            : "scan error: no moves";
  o << "<text x=\"30\" y=\"38\" font-size=\"22\" font-weight=\"bold\" fill=\"#222\">Scan doctor</text>\n"
    << "<text x=\"186\" y=\"37\" font-size=\"14\" fill=\"#666\">" << esc(d.scan.source) << "</text>\n"
    << "<rect x=\"30\" y=\"54\" width=\"40\" height=\"30\" rx=\"6\" fill=\"" << badge << "\"/>\n"
    << "<text x=\"50\" y=\"75\" font-size=\"18\" font-weight=\"bold\" fill=\"#fff\" text-anchor=\"middle\">"
    << d.outcome << "</text>\n"
    << "<text x=\"82\" y=\"75\" font-size=\"15\" fill=\"#222\">" << esc(meaning);
  if (!d.refusal.empty()) o << " (" << esc(d.refusal) << ")";
  o << "</text>\n";

}

// Brightness gauge: the largest reading on 0..1000 against the safe window.
void brightness_svg(std::ostringstream& o, const doctor_report& d, const picture& p) {
  const int gx = p.plot_x, gy = 62, gw = p.plot_w, gh = 12;
  // The plot's 400 pixels stand for 0 to 1000, so 200 lies at 80 and 500 at 200 from the left.
  // Larger readings stop at the right end, which is why the last label is 1000+.
  auto gxp = [&](int v) { return gx + std::min(v, 1000) * gw / 1000; };
  // Both ends belong to the window. The wording and the colour of the marker use this one flag, so
  // they cannot disagree.
  const bool inside = d.largest >= safe_largest_low && d.largest <= safe_largest_high;
  o << "<g id=\"brightness\" font-size=\"11\" fill=\"#555\">"
    << "<text x=\"" << gx << "\" y=\"" << gy - 14 << "\">largest reading " << d.largest
    << (inside ? " (inside the safe window)" : " (outside the safe window)") << "</text>"
    << "<rect x=\"" << gx << "\" y=\"" << gy << "\" width=\"" << gw << "\" height=\"" << gh
    << "\" rx=\"3\" fill=\"#e6e3dc\"/>"
    << "<rect x=\"" << gxp(safe_largest_low) << "\" y=\"" << gy << "\" width=\""
    << gxp(safe_largest_high) - gxp(safe_largest_low) << "\" height=\"" << gh << "\" fill=\"#9ccc9c\"/>";
  for (int v = 0; v <= 1000; v += 250)
    o << "<text x=\"" << gxp(v) << "\" y=\"" << gy + gh + 12 << "\" font-size=\"9\" text-anchor=\"middle\">"
      << (v == 1000 ? "1000+" : std::to_string(v)) << "</text>";
  // The path starts at the tip and goes up, so the triangle points down at the gauge.
  o << "<path d=\"M" << gxp(d.largest) << ' ' << gy - 2 << " l-5 -7 h10 Z\" fill=\""
    << (inside ? "#2e7d32" : "#c62828") << "\"/>"
    << "<rect x=\"" << gxp(d.largest) - 1 << "\" y=\"" << gy << "\" width=\"2\" height=\"" << gh
    << "\" fill=\"" << (inside ? "#2e7d32" : "#c62828") << "\"/></g>\n";
}

// One facelet of the net at (cx, cy): its colour as classified, its
// reading, and the marks of an impossible piece, a close call, a suspect.
void facelet_svg(std::ostringstream& o, const doctor_report& d, const picture& p, int x, int cx, int cy) {
  const int cell = p.cell;
  const int c = d.colour[x];
  const bool bad = contains(p.impossible, x);
  // Facelet x needs the first 3x + 3 numbers of the scan. With 160 numbers read, facelet 52 needs
  // 159 and is drawn, while facelet 53 needs 162 and is shown as not read, though one of its
  // numbers was there.
  if (3 * x + 3 > d.scan.n_read) {
    // Not (fully) in the data file: the solver took 0 for what was missing.
    o << "<g><title>" << esc(facelet_name(x)) << ": not in the data file (the solver took 0)</title>"
      << "<rect class=\"facelet\" data-facelet=\"" << x << "\" x=\"" << cx << "\" y=\"" << cy << "\" width=\""
      << cell << "\" height=\"" << cell << "\" rx=\"5\" fill=\"#8d8a84\"/><text x=\"" << cx + cell / 2
      << "\" y=\"" << cy + cell / 2 - 2 << "\" font-size=\"10\" text-anchor=\"middle\" fill=\"#f0eee9\">not"
      << "<tspan x=\"" << cx + cell / 2 << "\" dy=\"12\">read</tspan></text></g>\n";
    // Leaves before the marks, so a facelet that was not read gets no frame, ring or question
    // mark: its colour came from zeros.
    return;
  }
  o << "<g>";
  // SVG paints in document order. This rectangle is 2 pixels larger on each side and is written
  // before the facelet, so what remains visible is a red frame.
  if (bad)
    o << "<rect x=\"" << cx - 2 << "\" y=\"" << cy - 2 << "\" width=\"" << cell + 4 << "\" height=\"" << cell + 4
      << "\" rx=\"6\" fill=\"#ff1744\"/>";
  // Filled with what the sensor read; where the classification made it
  // another colour than the reading shows, that colour rings it.
  const int rr = d.scan.r[x], gg = d.scan.g[x], bb = d.scan.b[x];
  // rank_orders must have run: shows starts as zeros, which would ring each facelet not classified
  // red. For a short scan or one with a bad reading it holds the classified colours, so no ring is
  // drawn.
  const bool other = d.shows[x] != c;
  o << "<title>" << esc(facelet_name(x)) << ": read " << colour_names[c];
  if (other) o << " (the reading shows " << colour_names[d.shows[x]] << ")";
  o << "; reading " << rr << ", " << gg << ", " << bb << "; hue " << d.hue[x] << ", saturation " << d.sat[x]
    << ", lightness " << d.light[x] << "</title>";
  o << "<rect class=\"facelet\" data-facelet=\"" << x << "\" x=\"" << cx << "\" y=\"" << cy << "\" width=\""
    << cell << "\" height=\"" << cell << "\" rx=\"5\" fill=\"" << reading_fill(d, rr, gg, bb) << "\"";
  // Adds to the rectangle's tag, which is still open here and is closed by the next statement.
  if (bad) o << " stroke=\"#ffffff\" stroke-width=\"2\" stroke-dasharray=\"4 3\"";
  o << "/>";
  // The 5-pixel stroke is centred 3 pixels inside the edge and covers 0.5 to 5.5 pixels from it,
  // so the fill of the reading stays visible in the middle.
  if (other)
    o << "<rect class=\"classified\" data-facelet=\"" << x << "\" x=\"" << cx + 3 << "\" y=\"" << cy + 3
      << "\" width=\"" << cell - 6 << "\" height=\"" << cell - 6 << "\" rx=\"4\" fill=\"none\" stroke=\""
      << fill_of[c] << "\" stroke-width=\"5\"/>";
  const int readings[3] = {rr, gg, bb};
  for (int ch = 0; ch < 3; ++ch)
    o << "<text x=\"" << cx + cell / 2 << "\" y=\"" << cy + 14 + 12 * ch
      << "\" font-size=\"10\" text-anchor=\"middle\" fill=\"" << ink_on(d, rr, gg, bb) << "\">" << readings[ch]
      << "</text>";
  // A radius of 23 with half the stroke reaches 2.25 pixels past a 44-pixel cell, which fits in
  // the 3-pixel gap between cells.
  if (contains(d.fragile, x))
    o << "<circle cx=\"" << cx + cell / 2 << "\" cy=\"" << cy + cell / 2 << "\" r=\"" << cell / 2 + 1
      << "\" fill=\"none\" stroke=\"#8e24aa\" stroke-width=\"2.5\"/>";
  if (contains(d.suspects, x))
    o << "<circle cx=\"" << cx + cell - 3 << "\" cy=\"" << cy + 3 << "\" r=\"8\" fill=\"#ff1744\" "
      << "stroke=\"#fff\" stroke-width=\"1.5\"/><text x=\"" << cx + cell - 3 << "\" y=\"" << cy + 7
      << "\" font-size=\"11\" font-weight=\"bold\" text-anchor=\"middle\" fill=\"#fff\">?</text>";
  o << "</g>\n";
}

// The legend under the net.
void net_legend_svg(std::ostringstream& o, const picture& p) {
  const int ly = p.net_y + 3 * p.face_w + 2 * p.face_gap + 22;
  const int lx = p.net_x + 2 * (p.face_w + p.face_gap);
  o << "<g font-size=\"11\" fill=\"#444\">"
    << "<rect x=\"" << lx << "\" y=\"" << ly - 11 << "\" width=\"14\" height=\"14\" rx=\"3\" fill=\"#ff1744\"/>"
    << "<text x=\"" << lx + 20 << "\" y=\"" << ly << "\">impossible piece</text>"
    << "<circle cx=\"" << lx + 130 << "\" cy=\"" << ly - 4 << "\" r=\"7\" fill=\"#ff1744\"/>"
    << "<text x=\"" << lx + 130 << "\" y=\"" << ly << "\" font-size=\"10\" font-weight=\"bold\" "
    << "text-anchor=\"middle\" fill=\"#fff\">?</text>"
    << "<text x=\"" << lx + 142 << "\" y=\"" << ly << "\">most likely misread</text>"
    << "<circle cx=\"" << lx + 270 << "\" cy=\"" << ly - 4 << "\" r=\"7\" fill=\"none\" stroke=\"#8e24aa\" "
    << "stroke-width=\"2\"/><text x=\"" << lx + 282 << "\" y=\"" << ly << "\">close call</text></g>\n";
}

// The net: the readings, and their classified colours where these differ.
void net_svg(std::ostringstream& o, const doctor_report& d, const picture& p) {
  const int net_x = p.net_x, net_y = p.net_y, face_w = p.face_w, face_gap = p.face_gap;
  o << "<g id=\"net\">\n"
    << "<text x=\"" << net_x << "\" y=\"" << net_y - 20
    << "\" font-size=\"13\" fill=\"#444\">"
    << "The readings as stored" << (d.refusal.empty() ? "" : ", refused")
    << ": each facelet in the colour of its reading (red, green, blue), ringed in the colour classified where "
    << "that is another; hover for its hue and saturation</text>\n";
  // Each face is painted from the back to the front: dark backing, dashed outline if an order
  // names the face, number badge, then its nine facelets. The backing reaches 4 pixels past the
  // face and the outline 8, so the outline stays clear of it.
  for (int f = 0; f < 6; ++f) {
    const int fx = net_x + face_col[f] * (face_w + face_gap);
    const int fy = net_y + face_row[f] * (face_w + face_gap);
    o << "<rect x=\"" << fx - 4 << "\" y=\"" << fy - 4 << "\" width=\"" << face_w + 8 << "\" height=\"" << face_w + 8
      << "\" rx=\"7\" fill=\"#2b2b2b\"/>\n";
    if (!p.read_as[f].empty())
      o << "<rect class=\"order-mark\" data-face=\"" << f << "\" x=\"" << fx - 8 << "\" y=\"" << fy - 8
        << "\" width=\"" << face_w + 16 << "\" height=\"" << face_w + 16
        << "\" rx=\"9\" fill=\"none\" stroke=\"#1565c0\" stroke-width=\"4\" stroke-dasharray=\"10 5\"><title>face "
        << f << ": " << esc(p.read_as[f]) << "</title></rect>\n";
    o << "<circle cx=\"" << fx - 4 << "\" cy=\"" << fy - 4 << "\" r=\"9\" fill=\"#666\" stroke=\"#fbfaf7\" "
      << "stroke-width=\"1.5\"/><text x=\"" << fx - 4 << "\" y=\"" << fy
      << "\" font-size=\"11\" font-weight=\"bold\" fill=\"#fff\" text-anchor=\"middle\">" << f << "</text>\n";
    for (int k = 0; k < 9; ++k)
      facelet_svg(o, d, p, 9 * f + k, fx + cell_col[k] * (p.cell + p.gap), fy + cell_row[k] * (p.cell + p.gap));
  }
  net_legend_svg(o, p);
  o << "</g>\n";
}

// The hue/saturation plot's scale.
struct plot_scale {
  // Held by reference, so the scale must not outlive the picture it was made from.
  const picture& p;
  int sat_max;
  // One full turn of 300 hue steps fills the plot's width: hue 150 lies at 688 + 200 = 888.
  double px(double hue) const { return p.plot_x + hue * p.plot_w / 300.0; }
  // SVG's y grows downwards, so the value is subtracted from the bottom edge. sat_max must be
  // above 0, and plot_svg passes at least 600.
  double py(double sat) const { return p.plot_y + p.plot_h - sat * p.plot_h / sat_max; }
};

void plot_axes_svg(std::ostringstream& o, const picture& p, const plot_scale& sc) {
  const int plot_x = p.plot_x, plot_y = p.plot_y, plot_w = p.plot_w, plot_h = p.plot_h, net_y = p.net_y;
  auto px = [&](double h) { return sc.px(h); };
  auto py = [&](double s) { return sc.py(s); };
  const int sat_max = sc.sat_max;
  // This group stays open for the boundaries and the dots, and is closed at the end of
  // plot_legend_svg.
  o << "<g id=\"plot\">\n"
    << "<text x=\"" << plot_x << "\" y=\"" << net_y - 20
    << "\" font-size=\"13\" fill=\"#444\">Hue and saturation of the 54 facelets, as ranked</text>\n"
    << "<rect x=\"" << plot_x << "\" y=\"" << plot_y << "\" width=\"" << plot_w << "\" height=\"" << plot_h
    << "\" fill=\"#ffffff\" stroke=\"#bbb\"/>\n";
  for (int h = 0; h <= 300; h += 50)
    o << "<line x1=\"" << num(px(h)) << "\" y1=\"" << plot_y << "\" x2=\"" << num(px(h)) << "\" y2=\""
      << plot_y + plot_h << "\" stroke=\"#eee\"/><text x=\"" << num(px(h)) << "\" y=\"" << plot_y + plot_h + 15
      << "\" font-size=\"10\" fill=\"#777\" text-anchor=\"middle\">" << h << "</text>\n";
  // sat_max is a multiple of 100, so the last grid line falls on the top edge of the plot.
  for (int s = 0; s <= sat_max; s += 100)
    o << "<line x1=\"" << plot_x << "\" y1=\"" << num(py(s)) << "\" x2=\"" << plot_x + plot_w << "\" y2=\""
      << num(py(s)) << "\" stroke=\"#eee\"/><text x=\"" << plot_x - 6 << "\" y=\"" << num(py(s) + 3)
      << "\" font-size=\"10\" fill=\"#777\" text-anchor=\"end\">" << s << "</text>\n";
  o << "<text x=\"" << plot_x + plot_w / 2 << "\" y=\"" << plot_y + plot_h + 32
    << "\" font-size=\"11\" fill=\"#555\" text-anchor=\"middle\">hue (300 steps per turn)</text>\n"
    << "<text x=\"" << plot_x - 40 << "\" y=\"" << plot_y + plot_h / 2 << "\" font-size=\"11\" fill=\"#555\" "
    << "text-anchor=\"middle\" transform=\"rotate(-90 " << plot_x - 40 << ' ' << plot_y + plot_h / 2
    << ")\">saturation</text>\n";

}

// Group boundaries: hue cuts as vertical lines, the white cut as a
// horizontal one, halfway between the two facelets that decided them; a
// red/orange cut by another key joins its two facelets.
void plot_splits_svg(std::ostringstream& o, const doctor_report& d, const picture& p, const plot_scale& sc) {
  const int plot_x = p.plot_x, plot_y = p.plot_y, plot_w = p.plot_w, plot_h = p.plot_h;
  auto px = [&](double h) { return sc.px(h); };
  auto py = [&](double s) { return sc.py(s); };
  for (const doctor_split& sp : d.splits) {
    if (!d.refusal.empty()) break;  // a refused scan was never acted on
    // d.fragile lists facelets, not decisions, so a boundary is drawn in purple when both of its
    // facelets are in that list.
    const bool fragile = contains(d.fragile, sp.a) && contains(d.fragile, sp.b);
    const char* stroke = fragile ? "#8e24aa" : "#8a8a8a";
    std::string dash = list_dash[sp.list][0] ? std::string(" stroke-dasharray=\"") + list_dash[sp.list] + "\"" : "";
    std::string tip = std::string("<title>") + list_names[sp.list] + ": " + colour_names[sp.lower] + "/" +
                      colour_names[sp.upper] + " split between " + facelet_name(sp.a) + " and " +
                      facelet_name(sp.b) + "</title>";
    // Comparator 0 ranks by hue, which is the horizontal axis. Dividing by 2.0 keeps the half
    // step: hues 40 and 61 give 50.5, drawn at x = 755.3.
    if (sp.cmp == 0) {
      const double h = (d.hue[sp.a] + d.hue[sp.b]) / 2.0;
      o << "<line x1=\"" << num(px(h)) << "\" y1=\"" << plot_y << "\" x2=\"" << num(px(h)) << "\" y2=\""
        << plot_y + plot_h << "\" stroke=\"" << stroke << "\" stroke-width=\"1.2\"" << dash << ">" << tip
        << "</line>\n";
    } else if (sp.cmp == 2 || sp.cmp == 3) {
      // Comparators 2 and 3 both rank by saturation, so either gives a horizontal line.
      const double s = (d.sat[sp.a] + d.sat[sp.b]) / 2.0;
      o << "<line x1=\"" << plot_x << "\" y1=\"" << num(py(s)) << "\" x2=\"" << plot_x + plot_w << "\" y2=\""
        << num(py(s)) << "\" stroke=\"" << stroke << "\" stroke-width=\"1.2\"" << dash << ">" << tip << "</line>\n";
    } else {
      // The remaining keys, such as lightness or a colour ratio, have no axis in this plot, so
      // there is no level to draw and the line runs from one facelet to the other.
      o << "<line x1=\"" << num(px(d.hue[sp.a])) << "\" y1=\"" << num(py(d.sat[sp.a])) << "\" x2=\""
        << num(px(d.hue[sp.b])) << "\" y2=\"" << num(py(d.sat[sp.b])) << "\" stroke=\"" << stroke
        << "\" stroke-width=\"1.2\"" << dash << ">" << tip << "</line>\n";
    }
  }
}

// The 54 facelets as dots: a square for a centre, a circle for a corner, a
// diamond for an edge.
void plot_dots_svg(std::ostringstream& o, const doctor_report& d, const plot_scale& sc) {
  auto px = [&](double h) { return sc.px(h); };
  auto py = [&](double s) { return sc.py(s); };
  for (int x = 0; x < 54; ++x) {
    if (3 * x + 3 > d.scan.n_read) continue;  // not read: nothing to plot
    const double cx = px(d.hue[x]), cy = py(d.sat[x]);
    const int c = d.colour[x];
    o << "<g><title>" << esc(facelet_name(x)) << ": " << colour_names[c] << ", hue " << d.hue[x] << ", saturation "
      << d.sat[x] << "</title>";
    if (x % 9 == 8)
      o << "<rect class=\"dot\" x=\"" << num(cx - 5) << "\" y=\"" << num(cy - 5)
        << "\" width=\"10\" height=\"10\" fill=\"" << fill_of[c] << "\" stroke=\"#333\"/>";
    else if (x % 2 == 0)
      o << "<circle class=\"dot\" cx=\"" << num(cx) << "\" cy=\"" << num(cy) << "\" r=\"5\" fill=\"" << fill_of[c]
        << "\" stroke=\"#333\"/>";
    else
      o << "<path class=\"dot\" d=\"M" << num(cx) << ' ' << num(cy - 6) << " L" << num(cx + 6) << ' ' << num(cy)
        << " L" << num(cx) << ' ' << num(cy + 6) << " L" << num(cx - 6) << ' ' << num(cy) << " Z\" fill=\""
        << fill_of[c] << "\" stroke=\"#333\"/>";
    if (contains(d.fragile, x))
      o << "<circle cx=\"" << num(cx) << "\" cy=\"" << num(cy) << "\" r=\"10\" fill=\"none\" stroke=\"#8e24aa\" "
        << "stroke-width=\"2\"/>";
    o << "</g>\n";
  }
}

void plot_legend_svg(std::ostringstream& o, const picture& p) {
  const int plot_x = p.plot_x;
  const int ly = p.plot_y + p.plot_h + 52;
  o << "<g font-size=\"11\" fill=\"#444\">"
    << "<rect x=\"" << plot_x << "\" y=\"" << ly - 9 << "\" width=\"10\" height=\"10\" fill=\"#ccc\" stroke=\"#333\"/>"
    << "<text x=\"" << plot_x + 15 << "\" y=\"" << ly << "\">centre</text>"
    << "<circle cx=\"" << plot_x + 75 << "\" cy=\"" << ly - 4 << "\" r=\"5\" fill=\"#ccc\" stroke=\"#333\"/>"
    << "<text x=\"" << plot_x + 85 << "\" y=\"" << ly << "\">corner</text>"
    << "<path d=\"M" << plot_x + 145 << ' ' << ly - 10 << " l6 6 l-6 6 l-6 -6 Z\" fill=\"#ccc\" stroke=\"#333\"/>"
    << "<text x=\"" << plot_x + 156 << "\" y=\"" << ly << "\">edge</text>"
    << "<circle cx=\"" << plot_x + 210 << "\" cy=\"" << ly - 4 << "\" r=\"7\" fill=\"none\" stroke=\"#8e24aa\" "
    << "stroke-width=\"2\"/><text x=\"" << plot_x + 222 << "\" y=\"" << ly << "\">close call</text>"
    << "<text x=\"" << plot_x << "\" y=\"" << ly + 17 << "\">lines: group boundaries (solid corners, dashed edges, "
    << "dotted centres)</text></g>\n";
  // Closes the plot group opened in plot_axes_svg, so the legend has to be written last of the
  // four parts.
  o << "</g>\n";

}

// The hue/saturation plot.
void plot_svg(std::ostringstream& o, const doctor_report& d, const picture& p) {
  // Starting at 600 gives scans with lower saturations the same scale, so their pictures can be
  // compared. Above that the maximum is rounded up to a full hundred: 640 becomes 700, and 700
  // stays 700.
  int sat_max = 600;
  for (int x = 0; x < 54; ++x) sat_max = std::max(sat_max, d.sat[x]);
  const plot_scale sc{p, (sat_max + 99) / 100 * 100};
  plot_axes_svg(o, p, sc);
  // The boundaries go in after the axes and before the dots, so that the dots lie on top of the
  // lines.
  plot_splits_svg(o, d, p, sc);
  plot_dots_svg(o, d, sc);
  plot_legend_svg(o, p);
}

// The readings as stored beside the readings put back in the first order
// found: where each stored reading was taken.
void put_back_svg(std::ostringstream& o, const doctor_report& d, const picture& p) {
  int r[54], g[54], b[54];
  // The three channels are put back with the same order, which keeps the red, green and blue of a
  // reading together. front() needs at least one order; the caller ensures it by testing
  // order_lines, which is filled from d.order.
  undo_order(d.order.front().from, d.scan.r, r);
  undo_order(d.order.front().from, d.scan.g, g);
  undo_order(d.order.front().from, d.scan.b, b);
  const int cell = p.small_put_back, right = 30 + 12 * cell + 100;
  o << "<text x=\"30\" y=\"" << p.put_back_y - 8 << "\" font-size=\"13\" fill=\"#444\">the readings as stored</text>\n"
    << "<text x=\"" << right << "\" y=\"" << p.put_back_y - 8 << "\" font-size=\"13\" fill=\"#444\">put back in the "
    << (d.order.size() > 1 ? "first order" : "order") << " found"
    << (order_is_cause(d) ? "" : " (possible only: the sensor first)") << "</text>\n";
  // Both nets scale their fills by the largest reading of the stored scan, so a reading keeps its
  // colour when it moves and can be followed from left to right.
  reading_net(o, d, 30, p.put_back_y, cell, d.scan.r, d.scan.g, d.scan.b, "stored");
  reading_net(o, d, right, p.put_back_y, cell, r, g, b, "put-back");
}

// The robot program's reading order, face by face, and the findings.
void order_and_findings_svg(std::ostringstream& o, const doctor_report& d, const picture& p) {
  const int order_y = p.order_y, text_y = p.text_y;
  const std::vector<std::string>& order_lines = p.order_lines;
  const std::vector<std::string>& findings = p.findings;
  // An order that names no faces gives no lines, and then the heading and the two nets are left
  // out as well, as layout_of assumed.
  if (!order_lines.empty()) {
    o << "<g id=\"reading-order\"><text x=\"30\" y=\"" << order_y << "\" font-size=\"15\" font-weight=\"bold\" "
      << "fill=\"#1565c0\">How the robot program read the faces"
      << (d.order.size() > 1 ? " (each numbered way fits the scan; the scan cannot tell which)" : "")
      << "</text>\n";
    for (std::size_t i = 0; i < order_lines.size(); ++i)
      o << "<text x=\"34\" y=\"" << order_y + 22 + 18 * static_cast<int>(i) << "\" font-size=\"13\" fill=\"#1565c0\">"
        << esc(order_lines[i]) << "</text>\n";
    put_back_svg(o, d, p);
    o << "</g>\n";
  }

  // Findings.
  o << "<g id=\"findings\"><text x=\"30\" y=\"" << text_y << "\" font-size=\"15\" font-weight=\"bold\" "
    << "fill=\"#222\">What the doctor sees</text>\n";
  for (std::size_t i = 0; i < findings.size(); ++i)
    o << "<text x=\"" << (findings[i].rfind("  ", 0) == 0 ? 46 : 34) << "\" y=\"" << text_y + 24 + 18 * static_cast<int>(i) << "\" font-size=\"13\" fill=\"#333\">"
      << esc(findings[i]) << "</text>\n";
  o << "</g>\n";
}

}  // namespace

// Expects a finished report: the replay, rank_decisions, rank_orders and the findings must have
// filled it, because nothing is computed here but positions. The layout comes first since the root
// element states the total height, and the finished document is returned as a string.
std::string report_svg(const doctor_report& d) {
  const picture p = layout_of(d);
  std::ostringstream o;
  o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << p.width << "\" height=\"" << p.height
    << "\" viewBox=\"0 0 " << p.width << ' ' << p.height << "\" font-family=\"DejaVu Sans, Verdana, sans-serif\">\n"
    << "<title>Scan doctor: " << esc(d.scan.source) << "</title>\n"
    << "<rect width=\"100%\" height=\"100%\" fill=\"#fbfaf7\"/>\n";
  header_svg(o, d);
  brightness_svg(o, d, p);
  net_svg(o, d, p);
  plot_svg(o, d, p);
  order_and_findings_svg(o, d, p);
  // The same test as in layout_of, which reserved no height for this block when it fails.
  if (d.turning_after > 0) turning_svg(o, d, p.turning, p.turn_y, p.small);
  o << "</svg>\n";
  return o.str();
}
