#include "doctor/doctor_input.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "colour/scan_data.h"
#include "host/host_link.h"
#include "host/number_text.h"

namespace {

// One number of the text at p by the solver's own rule (host/number_text.h),
// p moved past it and its text (without the spaces before it) in
// [start, p); false when none stands there.
bool number_at(const char*& p, long long& v, const char*& start) {
  text_source src{p};
  while (std::isspace(static_cast<unsigned char>(*src.p))) ++src.p;
  start = src.p;
  int x = 0;
  const conv c = convert_int(src, &x);
  if (c == conv::none) return false;
  v = c == conv::ok ? x : static_cast<long long>(INT_MAX) + 1;
  p = src.p;
  return true;
}

// The face number of a "Face: f" line, -1 for any other line (or one
// whose number is not one).
int face_of(std::string_view line) {
  if (!starts_with(line, "Face: ")) return -1;
  // The number by the solver's rule, read from a terminated copy.
  char digits[16] = {};
  line.substr(6, sizeof digits - 1).copy(digits, sizeof digits - 1);
  text_source src{digits};
  int f = -1;
  return convert_int(src, &f) == conv::ok ? f : -1;
}

// Nine "[r,g,b]" triples of a "Face: f" line into the facelets of face f. A
// reading outside what the solver accepts is stored as 0 and marks its
// facelet, as the solver does with the data file. Every log line of every
// request goes through here, so it reads in place.
void parse_face_line(const std::string& line, doctor_scan& s) {
  const int f = face_of(line);
  if (f < 0 || f > 5) throw log_request_unreadable("unreadable log line \"" + line + "\"");
  std::size_t pos = line.find('[');
  for (int k = 0; k < 9; ++k) {
    if (pos == std::string::npos) throw log_request_unreadable("log line with fewer than nine readings: \"" + line + "\"");
    const char* p = line.c_str() + pos + 1;
    int* channel[3] = {s.r, s.g, s.b};
    for (int ch = 0; ch < 3; ++ch) {
      long long v = 0;
      const char* start = nullptr;
      if ((ch > 0 && *p++ != ',') || !number_at(p, v, start))
        throw log_request_unreadable("log line with fewer than nine readings: \"" + line + "\"");
      const bool in_range = v >= 0 && v <= max_reading;
      channel[ch][9 * f + k] = in_range ? static_cast<int>(v) : 0;
      if (!in_range && s.bad_facelet < 0) {
        s.bad_facelet = 9 * f + k;
        s.bad_value.assign(start, p);
      }
    }
    pos = line.find('[', pos + 1);
  }
}

}  // namespace

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::size_t end = nl;
    if (end > pos && text[end - 1] == '\r') --end;
    out.emplace_back(text.substr(pos, end - pos));
    pos = nl + 1;
  }
  return out;
}

bool looks_like_log(std::string_view text) {
  return starts_with(text, "Face: ") || text.find("\nFace: ") != std::string_view::npos ||
         starts_with(text, "Twistrobo");
}

namespace {

bool answer_line(std::string_view line) {
  return line == "Solved" || line == "Cube error?" || line == "Scan error?";
}

}  // namespace

std::vector<std::vector<std::string>> log_requests(std::string_view text) {
  std::vector<std::vector<std::string>> out;
  bool open = false;         // the last request has not reached its answer line
  bool first_block = false;  // and holds reading lines only
  std::string_view prev;
  // The lines are read in place: only those of the requests are copied.
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::size_t end = nl;
    if (end > pos && text[end - 1] == '\r') --end;
    const std::string_view line = text.substr(pos, end - pos);
    pos = nl + 1;
    if (starts_with(line, "Face: ")) {
      // A reading line goes on the request only where it goes on its block,
      // or starts the raw block after the request's first (up to face 5) or
      // the block redone after "Valid pieces:"; anything else is the next
      // request, even where lines were lost in between.
      const bool goes_on = open && ((starts_with(prev, "Face: ") &&
                                     (face_of(line) != 0 || (face_of(prev) == 5 && first_block))) ||
                                    (starts_with(prev, "Valid pieces:") && face_of(line) == 0));
      if (!goes_on) out.emplace_back().reserve(32), first_block = true;
      open = true;
    } else if (!open) {
      prev = line;
      continue;  // the start-up lines, or what follows an answer
    } else {
      first_block = false;
    }
    out.back().emplace_back(line);
    if (answer_line(line)) open = false;
    prev = line;
  }
  return out;
}

std::string request_damage(const std::vector<std::string>& lines, bool last) {
  int n = 0;
  while (n < static_cast<int>(lines.size()) && starts_with(lines[n], "Face: ")) ++n;
  doctor_scan s;  // the readings are only parsed here, not kept
  for (int k = 0; k < n; ++k) {
    if (face_of(lines[k]) != k % 6)
      return "its reading line " + std::to_string(k + 1) + " is of face " + std::to_string(face_of(lines[k])) +
             ", not face " + std::to_string(k % 6);
    try {
      parse_face_line(lines[k], s);
    } catch (const log_request_unreadable& e) {
      return e.what();
    }
  }
  if (n != 6 && n != 12) return "expected six or twelve reading lines, found " + std::to_string(n);
  if (std::none_of(lines.begin(), lines.end(), answer_line))
    return last ? "the log ends inside it, before the solver's answer" : "its answer line is missing";
  return "";
}

doctor_log read_log(std::string_view text) {
  doctor_log log;
  log.requests = log_requests(text);
  const int count = static_cast<int>(log.requests.size());
  for (int k = 1; k <= count; ++k) log.damage.push_back(request_damage(log.requests[k - 1], k == count));
  return log;
}

doctor_scan scan_from_log(std::string_view text, int request, const std::string& name) {
  return scan_from_log(read_log(text), request, name);
}

doctor_scan scan_from_log(const doctor_log& log, int request, const std::string& name) {
  const auto& reqs = log.requests;
  const auto& damage = log.damage;
  if (reqs.empty()) throw std::runtime_error(name + ": the log holds no solve request");
  const int count = static_cast<int>(reqs.size());
  if (request < 0 || request > count)
    throw std::runtime_error(name + ": the log holds " + std::to_string(count) + " requests, not " +
                             std::to_string(request));
  // Requests keep the numbers the solver served them by; a damaged one is
  // counted and noted, and the last whole one stands for "the last".
  std::vector<std::string> damaged;
  int last_whole = 0;
  for (int k = 1; k <= count; ++k) {
    if (damage[k - 1].empty()) last_whole = k;
    else damaged.push_back("request " + std::to_string(k) + " of the log is damaged (a line missing or cut: " +
                           damage[k - 1] + "): skipped");
  }
  const int n = request != 0 ? request : last_whole != 0 ? last_whole : count;
  const std::vector<std::string>& lines = reqs[n - 1];

  doctor_scan s;
  s.source = name + ", request " + std::to_string(n) + " of " + std::to_string(count);
  if (!damage[n - 1].empty()) throw log_request_unreadable(s.source + ": " + damage[n - 1]);
  s.from_log = true;
  s.request = n;
  s.log_lines = lines;
  s.log_damaged = damaged;
  // The first block holds the white-balanced values, a second one right after
  // it the raw readings (the attempts went on to the raw metrics).
  int face_lines = 0;
  while (starts_with(lines[face_lines], "Face: ")) ++face_lines;
  s.balanced_only = face_lines == 6;
  for (int k = face_lines - 6; k < face_lines; ++k) parse_face_line(lines[k], s);
  for (const std::string& l : lines) {
    int v = 0;
    if (std::sscanf(l.c_str(), "Scan incomplete: %d of 162", &v) == 1) s.n_read = v;
    if (std::sscanf(l.c_str(), "Scan out of range: facelet %d", &v) == 1) s.bad_facelet = v;
    int w = 0;
    if (std::sscanf(l.c_str(), "Scan ambiguous: centres %d and %d", &v, &w) == 2)
      s.logged_alike_f1 = v, s.logged_alike_f2 = w;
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
  std::FILE* f = fmemopen(buf.data(), buf.size(), "r");
  if (!f) throw std::runtime_error("cannot read " + name);
  const rgb_scan rs = read_rgb_stream(f);
  std::fclose(f);
  for (int i = 0; i < n_facelets; ++i) s.r[i] = r[i], s.g[i] = g[i], s.b[i] = b[i];
  s.n_read = rs.n_read;
  s.bad_facelet = rs.bad_facelet;

  // The numbers as written, by the solver's own rule, for naming an
  // out-of-range number, a number written with decimals and the text where
  // the reading stopped.
  const char* p = buf.c_str();
  for (int count = 0; count < rs.n_read; ++count) {
    long long v = 0;
    const char* start = nullptr;
    if (!number_at(p, v, start)) break;
    const std::string word(start, p);
    if (rs.bad_facelet >= 0 && count / 3 == rs.bad_facelet && s.bad_value.empty() && (v < 0 || v > max_reading))
      s.bad_value = word;
    if (count + 1 == rs.n_read && *p == '.' && std::isdigit(static_cast<unsigned char>(p[1]))) {
      const char* end = p + 1;
      while (std::isdigit(static_cast<unsigned char>(*end))) ++end;
      s.decimal_number = count + 1;
      s.decimal_text = word + std::string(p, end);
    }
  }
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  const std::size_t at = static_cast<std::size_t>(p - buf.c_str());
  if (rs.n_read < 162 && at < text.size()) s.stop_text = std::string(text.substr(at, 12));
  return s;
}

doctor_scan read_doctor_input(std::string_view text, const std::filesystem::path& file, int request) {
  if (looks_like_log(text)) return scan_from_log(text, request, file.filename().string());
  if (request != 0) throw std::runtime_error(file.string() + " is a data file, not a log: it holds one scan only");
  return scan_from_data(text, file.filename().string());
}
