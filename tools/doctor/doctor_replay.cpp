#include "doctor/doctor_replay.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <stdexcept>

#include "colour/colour_classify.h"
#include "colour/colour_metrics.h"
#include "colour/colour_names.h"
#include "colour/scan_data.h"
#include "doctor/doctor_input.h"
#include "host/host_link.h"
#include "host/scan_verdict.h"
#include "host/solve_request.h"
#include "solver/mtab.h"

namespace {

// The classification attempts print their log lines on standard output;
// the doctor keeps them for comparing with the solver's log instead.
template <class F>
std::string capture_stdout(F fn) {
  std::fflush(stdout);
  std::FILE* tmp = std::tmpfile();
  if (!tmp) throw std::runtime_error("no temporary file for the replay's log lines");
  const int saved = dup(fileno(stdout));
  dup2(fileno(tmp), fileno(stdout));
  fn();
  std::fflush(stdout);
  dup2(saved, fileno(stdout));
  close(saved);
  std::string out;
  std::rewind(tmp);
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, tmp)) > 0) out.append(buf, n);
  std::fclose(tmp);
  return out;
}

// Standard output pointed at nowhere while it lives.
class stdout_muted {
 public:
  stdout_muted() {
    std::fflush(stdout);
    saved_ = dup(fileno(stdout));
    std::FILE* null = std::fopen("/dev/null", "w");
    if (!null) throw std::runtime_error("cannot open /dev/null");
    dup2(fileno(null), fileno(stdout));
    std::fclose(null);
  }
  ~stdout_muted() {
    std::fflush(stdout);
    dup2(saved_, fileno(stdout));
    close(saved_);
  }
  stdout_muted(const stdout_muted&) = delete;
  stdout_muted& operator=(const stdout_muted&) = delete;

 private:
  int saved_;
};

// The channel maxima a solve request finds (each at least 1).
void load_readings(const int* rs, const int* gs, const int* bs, int& maxr, int& maxg, int& maxb) {
  maxr = maxg = maxb = 1;
  for (int i = 0; i < n_facelets; ++i) {
    r[i] = rs[i], g[i] = gs[i], b[i] = bs[i];
    maxr = std::max(maxr, r[i]);
    maxg = std::max(maxg, g[i]);
    maxb = std::max(maxb, b[i]);
  }
}

}  // namespace

void ensure_tables() {
  static std::once_flag once;
  // The arrangement check reads the move tables; the solver binds them once.
  std::call_once(once, [] {
    for (int s = 0; s < 4; ++s) mt[s].init(s);
  });
}

int response_of_readings(const int* rs, const int* gs, const int* bs, int& attempt, int* colour) {
  ensure_tables();
  int maxr, maxg, maxb;
  load_readings(rs, gs, bs, maxr, maxg, maxb);
  int f1 = -1, f2 = -1;
  const bool alike = centres_alike(maxr, maxg, maxb, f1, f2);
  cube c;
  classify_outcome cls;
  {
    stdout_muted quiet;
    cls = classify_scan(c, maxr, maxg, maxb);
  }
  attempt = cls.attempt;
  if (colour) std::copy(sc_clr, sc_clr + n_facelets, colour);
  const scan_refusal why = first_refusal({162, -1, alike, f1, f2});
  return scan_response(why != scan_refusal::none, cls.pieces_legal, cls.accepted);
}

void pooled_colours(const int* rs, const int* gs, const int* bs, int colours[24][54]) {
  int maxr, maxg, maxb;
  load_readings(rs, gs, bs, maxr, maxg, maxb);
  const int max = std::max({maxr, maxg, maxb});
  stdout_muted quiet;
  for (int i = 0; i < 24; ++i) {
    if (i % 12 == 0) set_colors(i / 12, max, maxr, maxg, maxb);
    int all[n_facelets];
    for (int x = 0; x < n_facelets; ++x) all[x] = x;
    sort_colors(all, i % 12, 9);
    for (int x = 0; x < n_facelets; ++x) colours[i][x] = sc_clr[x];
  }
}

void replay_scan(doctor_report& d) {
  ensure_tables();
  const doctor_scan& s = d.scan;
  int maxr, maxg, maxb;
  load_readings(s.r, s.g, s.b, maxr, maxg, maxb);
  d.largest = 0;
  d.smallest = max_reading;
  for (int i = 0; i < n_facelets; ++i) {
    d.largest = std::max({d.largest, r[i], g[i], b[i]});
    d.smallest = std::min({d.smallest, r[i], g[i], b[i]});
  }

  // The same order as a solve request: the centre test on the readings,
  // then the attempts.
  d.alike = centres_alike(maxr, maxg, maxb, d.alike_f1, d.alike_f2);
  if (s.balanced_only) {
    // Without the raw readings the raw half of the centre test cannot be
    // replayed: the solver's own verdict stands.
    d.alike = s.logged_alike_f1 >= 0;
    d.alike_f1 = s.logged_alike_f1;
    d.alike_f2 = s.logged_alike_f2;
  }
  const std::string replay_log = capture_stdout([&] { d.cls = classify_scan(d.c, maxr, maxg, maxb); });
  const scan_facts facts{s.n_read, s.bad_facelet, d.alike, d.alike_f1, d.alike_f2};
  const scan_refusal why = first_refusal(facts);
  char line[80];
  refusal_line(facts, why, line, sizeof line);
  d.refusal = line;
  // A scan with legal pieces that passed the arrangement check is solved by
  // the search's moves.
  d.outcome = scan_response(why != scan_refusal::none, d.cls.pieces_legal, d.cls.accepted);

  for (int x = 0; x < n_facelets; ++x) {
    d.colour[x] = sc_clr[x];
    d.letters[x] = colour_letters[sc_clr[x]];
    d.hue[x] = sc_h[x];
    d.sat[x] = sc_sl[x];
    d.light[x] = sc_l[x];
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
    d.notes.insert(d.notes.end(), s.log_damaged.begin(), s.log_damaged.end());
    if (s.logged_response != 0 && s.logged_response != d.outcome)
      d.notes.push_back("the solver answered " + std::to_string(s.logged_response) + ", the replay gives " +
                        std::to_string(d.outcome));
  }
}
