#include "doctor/turning/doctor_turning.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "sim/turn_mistake.h"

namespace {

std::string move_text(const robot_move& m) { return std::to_string(m.face) + ":" + std::to_string(m.turn); }

// "move 3 (1:-1, made as 1:1)": the first move the mistake changed.
std::string where_it_mattered(const turn_mistake& m, const std::vector<robot_move>& told, int i) {
  std::string s = "move " + std::to_string(i + 1) + " (" + move_text(told[i]);
  if (m.kind == turn_kind::skip) return s + ", left out)";
  if (m.kind == turn_kind::stop) return s + ", never made)";
  const std::vector<robot_move> made = as_turned(m, told);
  return s + ", made as " + move_text(made[i]) + ")";
}

// Every face in its centre's colour: the solved cube, in whatever orientation.
bool shows_solved(const net_letters& l) {
  for (int x = 0; x < 54; ++x)
    if (l[x] != l[9 * (x / 9) + 8]) return false;
  return true;
}

int logged_moves(const std::vector<std::string>& lines) {
  int n = -1;
  for (const std::string& l : lines) std::sscanf(l.c_str(), "Moves: %d", &n);
  return n;
}

}  // namespace

std::vector<robot_move> moves_from_data_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::ostringstream ss;
  ss << in.rdbuf();
  const std::optional<std::vector<robot_move>> m = parse_moves(parse_numbers(ss.str()));
  if (!m) throw std::runtime_error(path + " holds no move list (copy the data file right after the answer)");
  return *m;
}

doctor_turning check_robot_turning(std::string_view log_text, int n, const doctor_report& later,
                                   const std::optional<std::vector<robot_move>>& moves) {
  doctor_turning t;
  for (int x = 0; x < 54; ++x) t.scanned[x] = later.letters[x];
  if (n < 2) return t;
  const doctor_scan earlier_scan = scan_from_log(log_text, n - 1, "log");
  if (earlier_scan.logged_response != 3) return t;
  // After an answer of no moves nothing was turned: the next scan is a new cube.
  const int moves_logged = logged_moves(earlier_scan.log_lines);
  if (moves_logged <= 0) return t;
  t.applies = true;
  t.earlier_request = n - 1;
  t.moves = moves_logged;
  const std::string before = "request " + std::to_string(n - 1) + " was answered with " + std::to_string(t.moves) +
                             (t.moves == 1 ? " move" : " moves");

  if (!later.refusal.empty() || !later.cls.pieces_legal) {
    t.skipped = before + ", but this check scan is a scan error: the cube the robot made cannot be compared";
    return t;
  }
  const doctor_report earlier = diagnose(earlier_scan);
  if (earlier.outcome != 3) {
    t.skipped = before + ", but its replay gives " + std::to_string(earlier.outcome) +
                ": the log may come from another version of the solver";
    return t;
  }
  net_letters before_net{};
  for (int x = 0; x < 54; ++x) before_net[x] = earlier.letters[x];

  cube start = earlier.c;
  if (moves) {
    t.from_file = true;
    t.answers = {*moves};
    if (static_cast<int>(moves->size()) != t.moves)
      t.findings.push_back("the data file holds " + std::to_string(moves->size()) + " moves, the log says " +
                           std::to_string(t.moves) + ": was it copied after another answer?");
  } else if (shows_solved(t.scanned)) {
    // Every answer the robot could have got solved the earlier cube: compare
    // the solved cube, no replay needed.
    start = cube();
    t.answers = {{}};
  } else {
    const clock_t c0 = std::clock();
    t.replay = replay_answers(earlier.c, t.moves);
    t.replay_ms = 1000.0 * static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
    t.replayed = true;
    t.answers = t.replay.answers;
  }
  t.check = check_turning(start, before_net, t.answers, t.scanned);

  std::vector<std::string>& f = t.findings;
  if (!t.check.orientation_found) {
    f.insert(f.begin(), before + ", but the centres of this check scan are not its centres in any orientation of "
                        "the whole cube: the robot program scanned the faces in another order, or this is another "
                        "cube");
    return t;
  }
  if (t.answers.empty()) {
    f.insert(f.begin(), before + ", but the replay of its search kept no answer of that length within " +
                        std::to_string(t.replay.steps) + " steps: the log may come from another version of the "
                        "solver; copy the data file right after the answer and give it with --moves");
    return t;
  }
  if (t.check.as_expected) {
    f.insert(f.begin(), before + ", and this check scan shows the cube they leave: the robot made them right");
    return t;
  }
  f.insert(f.begin(), before + ", but this scan is not the cube they leave (the solved cube)");
  const std::size_t fits = t.check.fits.size();
  if (fits == 0) {
    f.push_back("no single turning mistake gives this cube: if this was a check scan, the cube slipped or was "
                "turned by hand between the scans, or more than one thing went wrong; if it is a new cube, there "
                "is nothing to check");
    return t;
  }
  if (fits > 1)
    f.push_back(std::to_string(fits) + " turning mistakes give exactly this cube, and the check scan cannot tell "
                "them apart:");
  for (const turn_fit& fit : t.check.fits) {
    const std::vector<robot_move>& told = t.answers[fit.answer];
    std::string s = turn_mistake_sentence(fit.mistake) + "; it first mattered at " +
                    where_it_mattered(fit.mistake, told, fit.first_move);
    if (t.answers.size() > 1)
      s += " (the replay found " + std::to_string(t.answers.size()) + " answers of " + std::to_string(t.moves) +
           " moves; this fits " + std::to_string(fit.answers_fitting) + " of them)";
    f.push_back(s);
  }
  return t;
}

void add_turning(doctor_report& d, const doctor_turning& t) {
  if (!t.applies) return;
  d.turning_after = t.earlier_request;
  if (t.replayed) {
    d.turning_notes.push_back(
        "the replay of request " + std::to_string(t.earlier_request) + "'s search kept " +
        std::to_string(t.answers.size()) + (t.answers.size() == 1 ? " answer" : " answers") + " of " +
        std::to_string(t.moves) + " moves in " + std::to_string(t.replay.steps) +
        (t.replay.steps == 1 ? " step (" : " steps (") +
        std::to_string(static_cast<long>(t.replay_ms + 0.5)) + " ms of processor time)" +
        (t.replay.capped ? ", when the cap ended it" : ""));
  }
  if (t.from_file) d.turning_notes.push_back("the answer as the copied data file holds it");
  if (!t.skipped.empty()) d.turning.push_back(t.skipped);
  d.turning.insert(d.turning.end(), t.findings.begin(), t.findings.end());
  d.show_should_have_made = t.check.orientation_found && !t.check.as_expected && !t.answers.empty();
  if (d.show_should_have_made)
    for (int x = 0; x < 54; ++x) d.should_have_made[x] = t.check.expected[x];
}
