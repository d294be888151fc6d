/*
 * Replays the cube solver's colour classification on a saved scan and explains the result in
 * words. The input is either a solver log or a bare file of numbers; both become a doctor_scan,
 * which diagnose puts through the centre test and the classification before report_text prints the
 * finished report. Data passes partly through global arrays: the readings go into r, g and b, and
 * the classification leaves colours and measures in the sc_ arrays. The ranking helpers take only
 * a key and a facelet number, so they have to run after classify_scan and before another scan is
 * loaded.
 */
#include "scan_doctor.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "colour/colour_classify.h"
#include "colour/scan_data.h"
#include "cube/cube_map.h"
#include "host/host_link.h"
#include "host/solve_request.h"
#include "net_print.h"
#include "random_cube.h"
#include "solver/mtab.h"
#include "solver/solve_map.h"

namespace {

// Indexed by the colour number that the classification stores for a facelet. The letters below and
// the literal colour numbers in list_splits follow the same order, so all of them have to change
// together.
constexpr const char* colour_names[6] = {"red", "blue", "orange", "green", "white", "yellow"};
constexpr char colour_letters[] = "rbogwy";
constexpr int white = 4;

// Below this margin a decision counts as fragile. Scans of the typical sensor
// inside the safe window keep every margin above about 80 %; at half the
// usual distance a few counts of noise more decide the group.
constexpr double fragile_margin = 0.5;

// substr clips at the end of s, so a text shorter than the prefix compares unequal instead of
// throwing.
bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Blank lines in the middle are kept as empty strings, but a final line end adds no extra entry:
// "a\r\n\nb\n" gives "a", "" and "b". A last line without a line end is kept too.
std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::string line(text.substr(pos, nl - pos));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
    pos = nl + 1;
  }
  return out;
}

// Nine "[r,g,b]" triples of a "Face: f" line into the facelets of face f.
void parse_face_line(const std::string& line, int* r, int* g, int* b) {
  int f = -1;
  // The face number comes from the line itself and decides where the values go, so the range check
  // also keeps the writes below inside the 54 entries of each array.
  if (std::sscanf(line.c_str(), "Face: %d", &f) != 1 || f < 0 || f > 5)
    throw std::runtime_error("unreadable log line \"" + line + "\"");
  std::size_t pos = line.find('[');
  for (int k = 0; k < 9; ++k) {
    int rv, gv, bv;
    if (pos == std::string::npos || std::sscanf(line.c_str() + pos, "[%d,%d,%d]", &rv, &gv, &bv) != 3)
      throw std::runtime_error("log line with fewer than nine readings: \"" + line + "\"");
    // Facelets are numbered nine to a face: the fifth triple (k = 4) of face 2 goes to entry 22.
    r[9 * f + k] = rv;
    g[9 * f + k] = gv;
    b[9 * f + k] = bv;
    // Searching from pos + 1 steps past the bracket just parsed. When no further bracket exists,
    // the next round sees npos and reports the short line.
    pos = line.find('[', pos + 1);
  }
}

// The classification attempts print their log lines on standard output;
// the doctor keeps them for comparing with the solver's log instead.
template <class F>
std::string capture_stdout(F fn) {
  // Text already buffered must reach the real output now, or it would be flushed into the
  // temporary file and be taken for output of fn.
  std::fflush(stdout);
  std::FILE* tmp = std::tmpfile();
  if (!tmp) throw std::runtime_error("no temporary file for the replay's log lines");
  const int saved = dup(fileno(stdout));
  // The swap is made on the descriptor, so all that is written through stdout lands in the file,
  // whichever function prints it.
  dup2(fileno(tmp), fileno(stdout));
  fn();
  // What fn printed may still sit in the buffer; it has to be flushed while the descriptor points
  // at the temporary file, before the next line puts the real output back.
  std::fflush(stdout);
  dup2(saved, fileno(stdout));
  close(saved);
  std::string out;
  // The duplicated descriptor shares its file offset with tmp, which therefore stands at the end
  // of the captured text.
  std::rewind(tmp);
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, tmp)) > 0) out.append(buf, n);
  std::fclose(tmp);
  return out;
}

// Position 8 of a face is its centre, even positions are corners and odd ones edges, so the three
// lists hold 6, 24 and 24 facelets. Facelet 26, for example, is 26 % 9 = 8, the centre of face 2.
int list_of_facelet(int x) {
  const int pos = x % 9;
  return pos == 8 ? 0 : pos % 2 == 0 ? 1 : 2;
}

const char* list_name(int l) { return l == 0 ? "centres" : l == 1 ? "corners" : "edges"; }

// Keys 2 and 3 print the same name, as do 4 and 5, so the report does not tell them apart.
const char* key_name(int cmp) {
  switch (cmp) {
    case 0: return "hue";
    case 1: return "chroma";
    case 2:
    case 3: return "saturation";
    case 4:
    case 5: return "lightness";
    case 6: return "red/green ratio";
    case 7: return "red/blue ratio";
    case 8: return "blue/green ratio";
    default: return "?";
  }
}

// Ranks grow from the lower group to the upper one whatever the key's order.
int rank(int cmp, int x) { return clr_key_descending(cmp) ? -clr_key(cmp, x) : clr_key(cmp, x); }

// Middle rank of one colour over the whole cube, not just one list. An even count averages the two
// middle values, so ranks 10, 12, 20 and 30 give 16. A colour with no facelets gives 0.
double median_rank(int cmp, int colour, const int* col) {
  std::vector<int> v;
  for (int x = 0; x < n_facelets; ++x)
    if (col[x] == colour) v.push_back(rank(cmp, x));
  std::sort(v.begin(), v.end());
  if (v.empty()) return 0;
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2.0;
}

// One decision in list l: lower and upper are the facelets either side.
struct side_split {
  doctor_split s;
  std::vector<int> lower, upper;
  // Distance between the median ranks of the two colours that met; it stays 0 when a side was
  // empty or the medians coincide, and users must test it before dividing.
  double scale = 0;
};

// Finds the boundary pair, a as the highest-ranked facelet of the lower side and b as the
// lowest-ranked of the upper, and compares their gap with the usual distance of their colours. A
// gap of 30 between colours whose medians lie 60 apart gives a margin of 0.5.
side_split make_split(int list, int lower_colour, int upper_colour, int cmp, const std::vector<int>& lower,
                      const std::vector<int>& upper, const int* col) {
  side_split out;
  out.s.list = list;
  out.s.lower = lower_colour;
  out.s.upper = upper_colour;
  out.s.cmp = cmp;
  out.lower = lower;
  out.upper = upper;
  // With an empty side there is no boundary pair, so a and b are not assigned; callers check that
  // they are 0 or more before using them as facelet numbers.
  if (lower.empty() || upper.empty()) return out;
  int a = lower[0], b = upper[0];
  // The strict comparison, here and in the loop for b, keeps the earliest facelet in the list when
  // ranks are equal.
  for (int x : lower)
    if (rank(cmp, x) > rank(cmp, a)) a = x;
  for (int x : upper)
    if (rank(cmp, x) < rank(cmp, b)) b = x;
  out.s.a = a;
  out.s.b = b;
  out.s.gap = rank(cmp, b) - rank(cmp, a);
  // The colours are taken from a and b, not from the parameters, because one side of a hue cut can
  // hold several colours and the white split does not know its neighbour in advance.
  out.scale = median_rank(cmp, col[b], col) - median_rank(cmp, col[a], col);
  if (out.scale < 0) out.scale = -out.scale;
  // Overlapping groups have a negative gap, which stays visible in s.gap while the margin is held
  // at 0. Equal medians also give 0, which avoids dividing by zero. The upper limit is 1.
  out.s.margin = out.scale > 0 ? std::min(1.0, out.s.gap / out.scale) : 0.0;
  if (out.s.margin < 0) out.s.margin = 0;
  return out;
}

// The decisions strategy st made on the facelets of one list.
void list_splits(int list, int st, const int* col, std::vector<side_split>& out) {
  std::vector<int> f;
  for (int x = 0; x < n_facelets; ++x)
    if (list_of_facelet(x) == list) f.push_back(x);
  // Facelets per colour in this list: 1 for the centres, 4 for the corners or edges.
  const int n = static_cast<int>(f.size()) / 6;
  const strategy_plan p = plan_of(st);

  // White: of all, or of the brighter half (the first 3n by the half's key,
  // ties in list order as the stable sort keeps them).
  std::vector<int> cand = f;
  if (p.white_half_cmp >= 0) {
    std::stable_sort(cand.begin(), cand.end(),
                     [&](int x, int y) { return rank(p.white_half_cmp, x) < rank(p.white_half_cmp, y); });
    // Half of the list: 12 of the 24 corners or edges, 3 of the 6 centres.
    cand.resize(3 * n);
  }
  std::vector<int> whites, others;
  for (int x : f)
    if (col[x] == white) whites.push_back(x);
  // Only candidates for white count as its rivals. A facelet outside the half never competed with
  // white, so it must not make the decision look close.
  for (int x : cand)
    if (col[x] != white) others.push_back(x);
  // White is passed as both colours because the neighbour is known only once b has been found; the
  // next line then fills in the real upper colour.
  side_split ws = make_split(list, white, white, p.white_cmp, whites, others, col);
  if (ws.s.b >= 0) ws.s.upper = col[ws.s.b];  // the least saturated colour beside white
  out.push_back(ws);

  // Red against orange.
  std::vector<int> reds, oranges;
  for (int x : f) {
    if (col[x] == 0) reds.push_back(x);
    if (col[x] == 2) oranges.push_back(x);
  }
  // A negative red_orange_cmp means the strategy has no separate key for this pair and goes by
  // hue.
  out.push_back(make_split(list, 0, 2, p.red_orange_cmp >= 0 ? p.red_orange_cmp : p.hue_cmp, reds, oranges, col));

  // The hue cuts: red and orange | yellow | green | blue.
  const int hue_order[5] = {0, 2, 5, 3, 1};
  for (int cut = 2; cut < 5; ++cut) {
    std::vector<int> lo, hi;
    for (int x : f) {
      if (col[x] == white) continue;
      const int at = static_cast<int>(std::find(hue_order, hue_order + 5, col[x]) - hue_order);
      (at < cut ? lo : hi).push_back(x);
    }
    // Named by the two facelets that met there: a red one can end the lower side.
    side_split sp = make_split(list, hue_order[cut - 1], hue_order[cut], p.hue_cmp, lo, hi, col);
    if (sp.s.a >= 0) sp.s.lower = col[sp.s.a], sp.s.upper = col[sp.s.b];
    out.push_back(sp);
  }
}

std::string join(const std::vector<std::string>& v, const char* sep) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) out += (i ? sep : "") + v[i];
  return out;
}

// Rounds to the nearest whole number, so a margin of 0.497 prints as 50 % although it is still
// below fragile_margin.
std::string percent(double m) { return std::to_string(static_cast<int>(m * 100 + 0.5)) + " %"; }

// The pieces of the classified cube that no cube holds.
std::vector<doctor_piece> impossible_pieces(const cube& c, const int* col) {
  std::vector<doctor_piece> out;
  // Reverse lookup from an ordered pair of colours to the piece that carries them, with -1 where
  // no piece does. Each piece is entered in one order only, so the searches below have to try the
  // other orientations.
  int corner_by[6][6], edge_by[6][6];
  for (int a = 0; a < 6; ++a)
    for (int z = 0; z < 6; ++z) corner_by[a][z] = edge_by[a][z] = -1;
  for (int k = 0; k < 8; ++k) corner_by[sm.cp0[k]][sm.cp1[k]] = k;
  for (int k = 0; k < 12; ++k) edge_by[sm.ep0[k]][sm.ep1[k]] = k;

  // Writes a sentence only when the piece is impossible; an empty sentence is how the callers
  // recognise a good one. The tests must stay in this order, since the later sentences rely on the
  // earlier faults having been ruled out.
  auto describe = [&](doctor_piece& p, const std::vector<int>& s, int kind_found, int where_found,
                      const std::vector<int>& seen_at) {
    const char* kind = p.corner ? "corner" : "edge";
    std::vector<std::string> faces, names;
    // Entry t of p.facelets lies on face p.faces[t], and the colours in s follow the same order;
    // callers must fill all three in parallel.
    for (std::size_t t = 0; t < p.faces.size(); ++t) {
      faces.push_back(std::to_string(p.faces[t]));
      names.push_back(colour_names[col[p.facelets[t]]]);
    }
    std::string head = std::string(kind) + " at faces " + join(faces, "/") + " reads " + join(names, ", ") + ": ";
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = i + 1; j < n; ++j)
        if (s[i] == s[j]) {
          p.sentence = head + "two stickers of one colour on one " + kind;
          return;
        }
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = i + 1; j < n; ++j)
        if (cm.adj[s[i]][s[j]] == 2) {
          p.sentence = head + names[i] + " and " + names[j] + " on one " + kind +
                       ", but they are the colours of opposite faces";
          return;
        }
    // By now the colours are all different and none are opposite. An edge of that sort always
    // exists, and so does a corner with those three colours, so a failed lookup can only mean a
    // corner with its colours in the wrong rotation order.
    if (kind_found < 0) {
      p.sentence = head + "its colours run the wrong way round, a mirror image of a real corner "
                          "(two of its stickers read in each other's place)";
      return;
    }
    // seen_at holds the first place where each piece was found, so the first copy passes and only
    // later ones are reported.
    if (seen_at[kind_found] != where_found) {
      p.sentence = head + "the same " + kind + " appears twice, so another one is missing";
      return;
    }
  };

  // The seen lists are indexed by piece and hold a place; the kind lists are indexed by place and
  // hold a piece.
  std::vector<int> corner_seen(8, -1), edge_seen(12, -1);
  std::vector<int> corner_kind(8, -1), edge_kind(12, -1);
  for (int i = 0; i < 8; ++i) {
    const int loc[3] = {sm.cp0[i], sm.cp1[i], sm.cp2[i]};
    // A corner may sit twisted in its place, so all three starting stickers are tried. If a piece
    // is listed as colours 0, 1, 4 and reads 4, 0, 1 here, t = 1 matches it; the mirrored reading
    // 1, 0, 4 matches at no t.
    for (int t = 0; t < 3; ++t) {
      const int s0 = c.corner(loc[t], loc[(t + 1) % 3]);
      const int s1 = c.corner(loc[(t + 1) % 3], loc[(t + 2) % 3]);
      const int s2 = c.corner(loc[(t + 2) % 3], loc[t]);
      const int k = corner_by[s0][s1];
      if (k >= 0 && sm.cp2[k] == s2) corner_kind[i] = k;
    }
    if (corner_kind[i] >= 0 && corner_seen[corner_kind[i]] < 0) corner_seen[corner_kind[i]] = i;
  }
  for (int i = 0; i < 12; ++i) {
    const int e0 = sm.ep0[i], e1 = sm.ep1[i];
    const int s0 = c.edge(e0, e1), s1 = c.edge(e1, e0);
    // Both orders are accepted, because a flipped edge is still a real piece; diagnose reports
    // flips separately through faults_of.
    edge_kind[i] = edge_by[s0][s1] >= 0 ? edge_by[s0][s1] : edge_by[s1][s0];
    if (edge_kind[i] >= 0 && edge_seen[edge_kind[i]] < 0) edge_seen[edge_kind[i]] = i;
  }
  for (int i = 0; i < 8; ++i) {
    doctor_piece p;
    p.corner = true;
    p.faces = {sm.cp0[i], sm.cp1[i], sm.cp2[i]};
    std::vector<int> s;
    for (int t = 0; t < 3; ++t) {
      const int f0 = p.faces[t], f1 = p.faces[(t + 1) % 3];
      p.facelets.push_back(9 * f0 + cm.corner(f0, f1));
      s.push_back(c.corner(f0, f1));
    }
    describe(p, s, corner_kind[i], i, corner_seen);
    if (!p.sentence.empty()) out.push_back(p);
  }
  for (int i = 0; i < 12; ++i) {
    doctor_piece p;
    p.faces = {sm.ep0[i], sm.ep1[i]};
    p.facelets = {9 * p.faces[0] + cm.edge(p.faces[0], p.faces[1]), 9 * p.faces[1] + cm.edge(p.faces[1], p.faces[0])};
    std::vector<int> s = {c.edge(p.faces[0], p.faces[1]), c.edge(p.faces[1], p.faces[0])};
    describe(p, s, edge_kind[i], i, edge_seen);
    if (!p.sentence.empty()) out.push_back(p);
  }
  return out;
}

void ensure_tables() {
  static std::once_flag once;
  // The arrangement check reads the move tables; the solver binds them once.
  std::call_once(once, [] {
    for (int s = 0; s < 4; ++s) mt[s].init(s);
  });
}

}  // namespace

// Faces and positions both count from 0: facelet 26 is "face 2 position 8".
std::string facelet_name(int x) { return "face " + std::to_string(x / 9) + " position " + std::to_string(x % 9); }

// Decides by content, not by file name. "Face: " has to stand at the beginning of a line, so the
// same words in the middle of one do not count.
bool looks_like_log(std::string_view text) {
  return starts_with(text, "Face: ") || text.find("\nFace: ") != std::string_view::npos ||
         starts_with(text, "Twistrobo");
}

std::vector<std::vector<std::string>> log_requests(std::string_view text) {
  std::vector<std::vector<std::string>> out;
  std::string prev;
  for (const std::string& line : split_lines(text)) {
    // A request begins with the reading lines of face 0, unless they follow
    // those of face 5 (the raw block after the balanced one) or the line that
    // announces the redone attempt.
    if (starts_with(line, "Face: 0 ") && !starts_with(prev, "Face: 5 ") && !starts_with(prev, "Valid pieces:"))
      out.emplace_back();
    // Lines ahead of the first request belong to none and are dropped.
    if (!out.empty()) out.back().push_back(line);
    // Holds the line directly before, blank ones included, so the block rule above works only when
    // the two reading blocks touch.
    prev = line;
  }
  return out;
}

// Requests count from 1 and 0 selects the last one in the log; numbers outside the range throw,
// with the count in the message.
doctor_scan scan_from_log(std::string_view text, int request, const std::string& name) {
  const auto reqs = log_requests(text);
  if (reqs.empty()) throw std::runtime_error(name + ": the log holds no solve request");
  const int count = static_cast<int>(reqs.size());
  if (request < 0 || request > count)
    throw std::runtime_error(name + ": the log holds " + std::to_string(count) + " requests, not " +
                             std::to_string(request));
  const int n = request == 0 ? count : request;
  const std::vector<std::string>& lines = reqs[n - 1];

  doctor_scan s;
  s.source = name + ", request " + std::to_string(n) + " of " + std::to_string(count);
  s.from_log = true;
  s.log_lines = lines;
  // The first block holds the white-balanced values, a second one right after
  // it the raw readings (the attempts went on to the raw metrics).
  int face_lines = 0;
  while (face_lines < static_cast<int>(lines.size()) && starts_with(lines[face_lines], "Face: ")) ++face_lines;
  if (face_lines != 6 && face_lines != 12)
    throw std::runtime_error(s.source + ": expected six or twelve reading lines, found " + std::to_string(face_lines));
  s.balanced_only = face_lines == 6;
  for (int k = face_lines - 6; k < face_lines; ++k) parse_face_line(lines[k], s.r, s.g, s.b);
  // Looks for the solver's verdict anywhere in the request. A line that is absent leaves its field
  // at the default, and if one occurs twice the later one counts.
  for (const std::string& l : lines) {
    int v = 0;
    if (std::sscanf(l.c_str(), "Scan incomplete: %d of 162", &v) == 1) s.n_read = v;
    if (std::sscanf(l.c_str(), "Scan out of range: facelet %d", &v) == 1) s.bad_facelet = v;
    int w = 0;
    if (std::sscanf(l.c_str(), "Scan ambiguous: centres %d and %d", &v, &w) == 2)
      s.logged_alike_f1 = v, s.logged_alike_f2 = w;
    // The answers use the same numbers as diagnose's outcome, 3, 5 and 7, so that the two can be
    // compared directly.
    if (l == "Solved") s.logged_response = 3;
    if (l == "Cube error?") s.logged_response = 5;
    if (l == "Scan error?") s.logged_response = 7;
  }
  return s;
}

doctor_scan scan_from_data(std::string_view text, const std::string& name) {
  doctor_scan s;
  s.source = name + " (data file)";
  // A trailing line end changes nothing for the reader and keeps the
  // memory stream non-empty.
  std::string buf(text);
  buf.push_back('\n');
  // The stream reads straight from buf, which therefore has to stay alive and unchanged until
  // fclose.
  std::FILE* f = fmemopen(buf.data(), buf.size(), "r");
  if (!f) throw std::runtime_error("cannot read " + name);
  const rgb_scan rs = read_rgb_stream(f);
  std::fclose(f);
  // read_rgb_stream leaves the readings in the global arrays; they are copied here so that the
  // scan no longer depends on them.
  for (int i = 0; i < n_facelets; ++i) s.r[i] = r[i], s.g[i] = g[i], s.b[i] = b[i];
  s.n_read = rs.n_read;
  s.bad_facelet = rs.bad_facelet;

  // The words as written, for naming an out-of-range number and the text
  // where the reading stopped.
  std::size_t pos = 0;
  int count = 0;
  // Walks over as many numbers as the reader accepted, each as white space, an optional sign and
  // digits, so that pos ends where reading stopped. The casts to unsigned char are needed because
  // isspace and isdigit are undefined for negative values.
  while (count < rs.n_read) {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    std::size_t end = pos;
    if (end < text.size() && (text[end] == '-' || text[end] == '+')) ++end;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    // Numbers come in threes, so facelet 10 owns words 30, 31 and 32. Only the first offending
    // word of the facelet is kept.
    if (rs.bad_facelet >= 0 && count / 3 == rs.bad_facelet && s.bad_value.empty()) {
      const std::string word(text.substr(pos, end - pos));
      const long long v = std::atoll(word.c_str());
      // The length test catches words with more digits than atoll can represent, whose converted
      // value says nothing.
      if (word.size() > 10 || v < 0 || v > max_reading) s.bad_value = word;
    }
    pos = end;
    ++count;
  }
  while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
  // At most 12 characters are quoted. Text after a complete set of 162 numbers is not reported.
  if (rs.n_read < 162 && pos < text.size()) s.stop_text = std::string(text.substr(pos, 12));
  return s;
}

// Binary mode hands over the bytes unchanged on every platform; split_lines removes carriage
// returns from logs later.
doctor_scan read_doctor_input(const std::filesystem::path& file, int request) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + file.string());
  std::ostringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  if (looks_like_log(text)) return scan_from_log(text, request, file.filename().string());
  if (request != 0) throw std::runtime_error(file.string() + " is a data file, not a log: it holds one scan only");
  return scan_from_data(text, file.filename().string());
}

// Works in stages that depend on each other: load the globals, replay the solver's checks, copy
// its results, rate the decisions, compare with the log, then word the findings. Bad scans do not
// throw here; they come back as a refusal or an outcome with findings.
doctor_report diagnose(const doctor_scan& s) {
  ensure_tables();
  doctor_report d;
  d.scan = s;
  // The channel maxima stay at 1 or more even for a scan of zeros, while d.largest begins at 0 so
  // that such a scan can still be recognised below.
  int maxr = 1, maxg = 1, maxb = 1;
  d.largest = 0;
  d.smallest = max_reading;
  for (int i = 0; i < n_facelets; ++i) {
    r[i] = s.r[i], g[i] = s.g[i], b[i] = s.b[i];
    maxr = std::max(maxr, r[i]);
    maxg = std::max(maxg, g[i]);
    maxb = std::max(maxb, b[i]);
    d.largest = std::max({d.largest, r[i], g[i], b[i]});
    d.smallest = std::min({d.smallest, r[i], g[i], b[i]});
  }

  // The same order as a solve request: the centre test on the readings,
  // then the attempts.
  bool alike = centres_alike(maxr, maxg, maxb, d.alike_f1, d.alike_f2);
  if (s.balanced_only) {
    // Without the raw readings the raw half of the centre test cannot be
    // replayed: the solver's own verdict stands.
    alike = s.logged_alike_f1 >= 0;
    d.alike_f1 = s.logged_alike_f1;
    d.alike_f2 = s.logged_alike_f2;
  }
  // Runs even when the scan will be refused, because the report still shows the net and the
  // strategy. It also fills the sc_ arrays read below.
  const std::string replay_log = capture_stdout([&] { d.cls = classify_scan(d.c, maxr, maxg, maxb); });
  char line[80];
  // When several reasons apply, the first one wins: missing numbers, then an out-of-range reading,
  // then centres that read alike. The findings further down test in the same order and must stay
  // in step.
  if (s.n_read < 162) {
    std::snprintf(line, sizeof line, "Scan incomplete: %d of 162 numbers", s.n_read);
    d.refusal = line;
  } else if (s.bad_facelet >= 0) {
    std::snprintf(line, sizeof line, "Scan out of range: facelet %d", s.bad_facelet);
    d.refusal = line;
  } else if (alike) {
    std::snprintf(line, sizeof line, "Scan ambiguous: centres %d and %d read alike", d.alike_f1, d.alike_f2);
    d.refusal = line;
  }
  // 7 covers both a refused scan and an illegal set of pieces, 3 is an accepted cube, and 5 is a
  // cube of legal pieces that no attempt accepted.
  d.outcome = !d.refusal.empty() || !d.cls.pieces_legal ? 7 : d.cls.accepted ? 3 : 5;

  for (int x = 0; x < n_facelets; ++x) {
    d.colour[x] = sc_clr[x];
    d.letters[x] = colour_letters[sc_clr[x]];
    d.hue[x] = sc_h[x];
    d.sat[x] = sc_sl[x];
    d.light[x] = sc_l[x];
  }

  // The decisions of the strategy the cube came from, and how close each
  // facelet came to the group beside it.
  std::vector<side_split> all, primary;
  // Attempts from 12 on repeat the twelve strategies on the raw readings, so attempt 17 used
  // strategy 5.
  for (int l = 0; l < 3; ++l) list_splits(l, d.cls.attempt % 12, d.colour, all);
  // Certainty by the ranking every strategy starts from, hue (saturation for
  // white): the other red/orange keys are tie-breakers, some of them weak.
  for (int l = 0; l < 3; ++l) list_splits(l, 0, d.colour, primary);
  for (int x = 0; x < n_facelets; ++x) d.certainty[x] = 1.0;
  // The colour each facelet would most easily have been taken for; it begins as its own colour and
  // changes together with the certainty.
  int nearly[54];
  for (int x = 0; x < n_facelets; ++x) nearly[x] = d.colour[x];
  // A facelet takes part in several splits, and the smallest distance decides both its certainty
  // and its rival colour. Negative distances, from overlapping groups, count as 0.
  auto closer = [&](int x, double c, int other) {
    c = std::max(0.0, c);
    if (c < d.certainty[x]) d.certainty[x] = c, nearly[x] = other;
  };
  for (const side_split& sp : primary) {
    if (sp.s.a < 0 || sp.scale <= 0) continue;
    // Each facelet is measured against the nearest member of the other side, not against its own
    // boundary. With b at rank 50, x at rank 20 and a scale of 60, x gets 0.5.
    for (int x : sp.lower) closer(x, (rank(sp.s.cmp, sp.s.b) - rank(sp.s.cmp, x)) / sp.scale, d.colour[sp.s.b]);
    for (int x : sp.upper) closer(x, (rank(sp.s.cmp, x) - rank(sp.s.cmp, sp.s.a)) / sp.scale, d.colour[sp.s.a]);
  }
  for (const side_split& sp : all)
    if (sp.s.a >= 0) d.splits.push_back(sp.s);
  // Smallest margin first: the loop below can stop at the first decision that is not fragile, and
  // the close-call finding takes the front entry.
  std::stable_sort(d.splits.begin(), d.splits.end(),
                   [](const doctor_split& x, const doctor_split& y) { return x.margin < y.margin; });
  // A refused scan was never acted on: its decisions mean nothing.
  for (const doctor_split& sp : d.splits) {
    if (sp.margin >= fragile_margin || !d.refusal.empty()) break;
    // The same facelet can stand at the boundary of several splits, so it is added only once.
    for (int x : {sp.a, sp.b})
      if (std::find(d.fragile.begin(), d.fragile.end(), x) == d.fragile.end()) d.fragile.push_back(x);
  }

  // What the solver's log says against the replay.
  if (s.from_log) {
    // The lines the attempts print: reading blocks and "Valid" lines, up to
    // the net or the scan-error line.
    std::vector<std::string> logged;
    for (const std::string& l : s.log_lines) {
      if (!starts_with(l, "Face: ") && !starts_with(l, "Valid")) break;
      logged.push_back(l);
    }
    const std::vector<std::string> replayed = split_lines(replay_log);
    if (replayed == logged) {
      d.notes.push_back("the replay gives the same log lines as the solver");
    } else {
      d.notes.push_back("the replay's log lines differ from the solver's: the log may come from another "
                        "version of the solver");
    }
    // A logged response of 0 means the request held no answer line, which is no contradiction.
    if (s.logged_response != 0 && s.logged_response != d.outcome)
      d.notes.push_back("the solver answered " + std::to_string(s.logged_response) + ", the replay gives " +
                        std::to_string(d.outcome));
  }

  // Findings, the most important first.
  std::vector<std::string>& fnd = d.findings;
  if (s.n_read < 162) {
    std::string f = "the robot program wrote " + std::to_string(s.n_read) + " numbers, not 162";
    if (!s.stop_text.empty()) f += ", then text the solver cannot read (\"" + s.stop_text + "\")";
    else if (s.from_log) f += " (or text after them)";
    // 100 numbers fill facelets 0 to 32 and give facelet 33 only its first reading, so 100 / 3 =
    // 33 is the first one with a gap.
    const int first_missing = s.n_read / 3;
    f += "; the solver counts the missing readings as 0 from " + facelet_name(first_missing) +
         " on: make the program write all six faces and close the file before it writes the command";
    fnd.push_back(f);
  } else if (s.bad_facelet >= 0) {
    std::string f = "the robot program wrote ";
    // The offending text is known only for data files; a log names just the facelet, which is why
    // the wording has a second form.
    f += s.bad_value.empty() ? "a reading outside 0..32767" : s.bad_value;
    f += " for " + facelet_name(s.bad_facelet) +
         (s.bad_value.empty() ? " (the log shows it as 0)" : ", outside 0..32767") +
         ": no sensor reports that; check which variable the program writes there";
    fnd.push_back(f);
  } else if (alike) {
    if (d.largest == 0) {
      fnd.push_back("every reading is 0: the sensor is covered or unplugged, or the robot program wrote "
                    "zeros instead of its readings");
    } else {
      fnd.push_back("the centres of faces " + std::to_string(d.alike_f1) + " and " + std::to_string(d.alike_f2) +
                    " read alike: the sensor saw no colour there (covered, unplugged or saturated)");
    }
  }
  // Brightness is judged apart from the chain above, so a refused scan can get this finding as
  // well. A largest reading of 0 is not called dark here.
  if (d.largest > safe_largest_high) {
    fnd.push_back("readings too bright: largest " + std::to_string(d.largest) +
                  "; move the sensor back or lower its gain");
  } else if (d.largest < safe_largest_low && d.largest > 0) {
    fnd.push_back("readings too dark: largest " + std::to_string(d.largest) +
                  "; move the sensor closer or raise its gain");
  }

  if (d.refusal.empty() && !d.cls.pieces_legal) {
    d.pieces = impossible_pieces(d.c, d.colour);
    // The first few say enough; a scan with many is misread as a whole.
    const bool window = d.largest >= safe_largest_low && d.largest <= safe_largest_high;
    if (d.pieces.size() > 5 && !window)
      fnd.push_back(std::to_string(d.pieces.size()) + " of the 20 pieces are impossible: at this brightness the "
                    "colours run together; fix the brightness first");
    else if (d.pieces.size() > 5)
      fnd.push_back(std::to_string(d.pieces.size()) + " of the 20 pieces are impossible, far more than a misread "
                    "sticker or two makes: check the order in which the robot program scans the faces and the "
                    "positions of each face (the net in docs/protocol.md), and that the sensor reports colour");
    // Up to five impossible pieces are all listed; from six on, four are shown and the rest
    // counted, so nine give four sentences and "and 5 more".
    const std::size_t shown = d.pieces.size() > 5 ? 4 : d.pieces.size();
    for (std::size_t i = 0; i < shown; ++i) fnd.push_back(d.pieces[i].sentence);
    if (shown < d.pieces.size())
      fnd.push_back("and " + std::to_string(d.pieces.size() - shown) + " more impossible pieces");
    std::vector<int> cand;
    for (const doctor_piece& p : d.pieces)
      for (int x : p.facelets)
        if (std::find(cand.begin(), cand.end(), x) == cand.end()) cand.push_back(x);
    // Least certain first, so the three places for suspects go to the stickers closest to another
    // colour. The stable sort keeps piece order among equals.
    std::stable_sort(cand.begin(), cand.end(), [&](int x, int y) { return d.certainty[x] < d.certainty[y]; });
    for (int x : cand)
      if (d.suspects.size() < 3 && d.certainty[x] < 0.5) d.suspects.push_back(x);
    // No sticker came near another colour, so a misreading does not explain the impossible pieces;
    // the advice turns to the scan order and moved stickers instead.
    if (d.suspects.empty()) {
      fnd.push_back("every sticker of these pieces was read with a clear margin: the readings are probably "
                    "stored in the wrong place (check the order in which the robot program scans the positions "
                    "of each face) or stickers were moved");
    } else {
      std::vector<std::string> v;
      for (int x : d.suspects)
        v.push_back(facelet_name(x) + " (read " + colour_names[d.colour[x]] + ", nearly " + colour_names[nearly[x]] +
                    ")");
      fnd.push_back("most likely misread: " + join(v, "; "));
    }
  } else if (d.refusal.empty() && !d.cls.accepted) {
    piece_layout l;
    // Each piece exists once, so the fault must lie in the arrangement. Several faults can hold
    // together and are joined in one finding; if no layout can be derived, none is added.
    if (layout_of(d.c, l)) {
      const layout_faults lf = faults_of(l);
      std::vector<std::string> kinds;
      if (lf.twist) kinds.push_back("a twisted corner (the corner twists add up to " + std::to_string(lf.twist) +
                                    "/3 of a turn)");
      if (lf.flip) kinds.push_back("a flipped edge (one edge turned over in place)");
      if (lf.swap) kinds.push_back("two swapped pieces (two corners or two edges in each other's place)");
      fnd.push_back("all pieces are present but the cube cannot be solved: " + join(kinds, ", and ") +
                    "; the cube was reassembled that way or stickers were misread, and the scan cannot tell "
                    "which piece: turn one back by hand, or rescan");
    }
  } else if (d.outcome == 3) {
    fnd.push_back("the scan is good: the solver reads a cube it can solve");
  }
  if (!d.fragile.empty() && d.refusal.empty()) {
    // A non-empty fragile list guarantees at least one split, and after the sort the first is the
    // closest.
    const doctor_split& sp = d.splits.front();
    fnd.push_back(std::string("close call on the ") + list_name(sp.list) + ": " + colour_names[sp.lower] + "/" +
                  colour_names[sp.upper] + " split between " + facelet_name(sp.a) + " (" +
                  colour_names[d.colour[sp.a]] + ") and " + facelet_name(sp.b) + " (" + colour_names[d.colour[sp.b]] +
                  "), " + std::to_string(sp.gap) + " " + key_name(sp.cmp) + " apart (" + percent(sp.margin) +
                  " of the usual distance)");
  }
  return d;
}

namespace {

// These three return an empty string when colour is off, so callers can insert them
// unconditionally and still get plain text.
const char* bold(bool c) { return c ? "\x1b[1m" : ""; }
const char* warn(bool c) { return c ? "\x1b[1;33m" : ""; }
const char* reset(bool c) { return c ? "\x1b[0m" : ""; }

std::string outcome_meaning(int o) {
  switch (o) {
    case 3: return "moves that solve the cube";
    case 5: return "moves that do not solve the cube, whose arrangement cannot be solved";
    default: return "scan error, no moves";
  }
}

std::string strategy_text(int attempt) {
  const int st = attempt % 12;
  const strategy_plan p = plan_of(st);
  std::string t = "attempt " + std::to_string(attempt) + " (" +
                  (attempt < 12 ? "white-balanced readings" : "raw readings") + ", strategy " +
                  std::to_string(st) + ": white the least saturated" +
                  (p.white_half_cmp >= 0 ? " of the brighter half" : "") + ", red from orange by ";
  t += p.red_orange_cmp >= 0 ? key_name(p.red_orange_cmp) : "hue";
  return t + ")";
}

}  // namespace

// Only formats what diagnose stored and reads none of the shared arrays, so it can be called later
// or repeatedly, with or without colour.
std::string report_text(const doctor_report& d, bool colour) {
  std::ostringstream o;
  o << bold(colour) << "Scan doctor: " << d.scan.source << reset(colour) << '\n';
  o << bold(colour) << "Outcome " << d.outcome << reset(colour);
  if (d.scan.logged_response == d.outcome) o << " (as the solver answered)";
  o << ": " << outcome_meaning(d.outcome) << '\n';
  if (!d.refusal.empty())
    o << "  the solver refuses the scan before any search and logs \"" << d.refusal << "\"\n";
  // Refusal and classification are separate results, so a refused scan can still show the strategy
  // that made a cube of it.
  if (d.cls.accepted && !d.refusal.empty())
    o << "  the classification still made a cube of it: " << strategy_text(d.cls.attempt) << '\n';
  else if (d.cls.accepted) o << "  accepted: " << strategy_text(d.cls.attempt) << '\n';
  else if (d.cls.pieces_legal) o << "  no attempt passed both checks; the solver takes the last with legal pieces: " << strategy_text(d.cls.attempt) << '\n';
  else o << "  no attempt gave a legal set of pieces; the net shows the last, " << strategy_text(d.cls.attempt) << '\n';
  for (const std::string& n : d.notes) o << "  " << n << '\n';
  if (d.scan.balanced_only) o << "  (the log holds only the white-balanced readings of this request)\n";
  net_letters l{};
  for (int x = 0; x < 54; ++x) l[x] = d.letters[x];
  std::string net = net_text(l, colour);
  std::istringstream ns(net);
  // The net is split into lines again to indent each by two spaces, like the rest of the section.
  for (std::string line; std::getline(ns, line);) o << "  " << line << '\n';

  o << bold(colour) << "Brightness: " << reset(colour) << "largest reading " << d.largest << ", smallest " << d.smallest;
  if (d.largest >= safe_largest_low && d.largest <= safe_largest_high)
    o << ": inside the safe window (largest " << safe_largest_low << " to " << safe_largest_high << ")\n";
  else
    o << ": " << warn(colour) << "outside the safe window (largest " << safe_largest_low << " to "
      << safe_largest_high << ")" << reset(colour) << '\n';

  if (!d.refusal.empty()) {
    o << bold(colour) << "Closest decisions:" << reset(colour) << " none shown, the solver did not act on this scan\n";
  } else {
    o << bold(colour) << "Closest decisions" << reset(colour)
      << " (gap between the groups, and that gap over the usual distance of the two colours):\n";
    // The splits are sorted by margin, so the first four are the closest ones.
    for (std::size_t i = 0; i < d.splits.size() && i < 4; ++i) {
      const doctor_split& sp = d.splits[i];
      char buf[256];
      // The fixed widths keep the columns aligned: names such as "face 5 position 8" take 17 of
      // their 19 characters. snprintf cuts off anything beyond the buffer.
      std::snprintf(buf, sizeof buf, "  %-7s %6s|%-6s %-19s (%c) | %-19s (%c)  %4d %-16s %5s", list_name(sp.list),
                    colour_names[sp.lower], colour_names[sp.upper], facelet_name(sp.a).c_str(), d.letters[sp.a],
                    facelet_name(sp.b).c_str(), d.letters[sp.b], sp.gap, key_name(sp.cmp), percent(sp.margin).c_str());
      o << (sp.margin < fragile_margin ? warn(colour) : "") << buf << (sp.margin < fragile_margin ? "  fragile" : "")
        << reset(colour) << '\n';
    }
  }
  o << bold(colour) << "Findings:" << reset(colour) << '\n';
  for (const std::string& f : d.findings) o << "  - " << f << '\n';
  return o.str();
}
