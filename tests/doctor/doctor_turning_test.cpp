// The doctor's turning check on the solver's own log: a robot that makes
// each turning mistake of the simulator, then scans the cube again in some
// orientation, is named with the mistake and its faces; a robot that turns
// right draws no turning finding.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "cube/search_hooks.h"
#include "doctor/turning/check_agreement.h"
#include "doctor/turning/doctor_turning.h"
#include "host/solve_request.h"
#include "sim/random_cube.h"
#include "link/robot_link.h"
#include "sim/robot_sim.h"
#include "doctor/scan_doctor.h"
#include "scratch_dir.h"
#include "sim/sensor_model.h"
#include "link/solver_harness.h"

using namespace std::chrono_literals;

namespace {

bool has(const std::vector<std::string>& v, const std::string& part) {
  return std::any_of(v.begin(), v.end(), [&](const std::string& s) { return s.find(part) != std::string::npos; });
}

std::string numbers_text(const std::vector<int>& v) {
  std::string t;
  for (int x : v) t += std::to_string(x) + "\r";
  return t;
}

// A mistake that changes the answer, its faces and moves taken from it;
// none when the answer has nothing for this kind.
using mistake_maker = std::function<std::optional<turn_mistake>(const std::vector<robot_move>&)>;

std::optional<turn_mistake> if_changes(const turn_mistake& m, const std::vector<robot_move>& a) {
  if (first_changed(m, a)) return m;
  return std::nullopt;
}

struct mistake_row {
  const char* name;
  mistake_maker make;
};

const mistake_row mistake_rows[] = {
    {"one face reversed",
     [](const std::vector<robot_move>& a) -> std::optional<turn_mistake> {
       for (const robot_move& m : a)
         if (m.turn != 2) return turn_mistake{turn_kind::reverse, m.face, 0};
       return std::nullopt;
     }},
    {"every face reversed", [](const auto& a) { return if_changes({turn_kind::reverse_all, 0, 0}, a); }},
    {"half as quarter", [](const auto& a) { return if_changes({turn_kind::half_as_quarter, 1, 0}, a); }},
    {"half as quarter back", [](const auto& a) { return if_changes({turn_kind::half_as_quarter, -1, 0}, a); }},
    {"quarter as half", [](const auto& a) { return if_changes({turn_kind::quarter_as_half, 0, 0}, a); }},
    {"faces confused",
     [](const std::vector<robot_move>& a) -> std::optional<turn_mistake> {
       if (a.empty()) return std::nullopt;
       return turn_mistake{turn_kind::confuse, a[0].face, (a[0].face + 1) % 6};
     }},
    {"faces swapped",
     [](const std::vector<robot_move>& a) -> std::optional<turn_mistake> {
       if (a.size() < 2) return std::nullopt;
       return turn_mistake{turn_kind::swap, std::min(a[0].face, a[1].face), std::max(a[0].face, a[1].face)};
     }},
    {"move left out",
     [](const std::vector<robot_move>& a) -> std::optional<turn_mistake> {
       if (a.size() < 3) return std::nullopt;
       return turn_mistake{turn_kind::skip, 2, 0};
     }},
    {"stopped early",
     [](const std::vector<robot_move>& a) -> std::optional<turn_mistake> {
       if (a.size() < 2) return std::nullopt;
       return turn_mistake{turn_kind::stop, static_cast<int>(a.size()) / 2, 0};
     }},
};

// The doctor program on a log: its exit status and what it printed.
std::pair<int, std::string> run_doctor(const std::string& args) {
  const std::string cmd = std::string(KQ7ROBOT) + " --plain doctor " + args + " 2>&1";
  std::FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[512];
  for (std::size_t n; p && (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int st = p ? pclose(p) : -1;
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

class DoctorTurning : public testing::Test {
 protected:
  scratch_dir dir;
  robot_link robot{dir.path()};
};

// One real solver serves every request: each case is a solve request and
// its check scan, and the doctor reads the log as it stands after them.
TEST_F(DoctorTurning, NamesEachTurningMistakeFromTheSolversLog) {
  solver_harness proc{dir.path(), solver_command(KQ7SOLVER)};
  // A ps that lists no controller: other runs' dummies stay out of it.
  proc.set_ps(ps_listing_of({}));
  proc.start(true);
  ASSERT_EQ(robot.exchange(2, 30s), 1);
  int requests = 0;
  std::mt19937_64 rng(16);
  std::vector<std::string> alike;  // mistakes another one could not be told from

  // Serves one case: the cube scanned, the answer made with the mistake
  // (chosen from the answer), the check scan in an orientation; the doctor
  // on the log. False when the answer has nothing this mistake changes.
  auto run_case = [&](const mistake_row& row, const cube& start, uint64_t seed, bool with_file) {
    sensor_model m = typical_sensor(seed);
    cube c = start;
    robot.write_scan(scan_numbers_of(c, m, sim_fault::none));
    EXPECT_EQ(robot.exchange(4, 60s), 3);
    const std::vector<long long> data = robot.read_data();
    const std::vector<robot_move> answer = parse_moves(data).value_or(std::vector<robot_move>{});
    ++requests;
    const std::optional<turn_mistake> mistake = row.make(answer);
    if (!mistake) return false;
    dir.write("answer.rtf", numbers_text(std::vector<int>(data.begin(), data.end())));
    apply_moves(c, as_turned(*mistake, answer));
    turn_whole_cube(c, m, static_cast<int>(rng() % orientation_count));
    robot.write_scan(scan_numbers_of(c, m, sim_fault::none));
    EXPECT_TRUE(robot.exchange(4, 60s).has_value());
    ++requests;

    const std::string log = dir.read("out.txt").value_or("");
    doctor_report later = diagnose(scan_from_log(log, requests, "kq7_out.rtf"));
    std::optional<std::vector<robot_move>> file;
    if (with_file) file = moves_from_data_file((dir / "answer.rtf").string());
    const doctor_turning t = check_robot_turning(log, requests, later, file);
    add_turning(later, t);
    const std::string text = report_text(later, false);
    const std::string name = turn_mistake_text(*mistake);
    SCOPED_TRACE(name + " on " + moves_text(answer) + "\n" + text);
    EXPECT_TRUE(t.applies);
    EXPECT_EQ(t.earlier_request, requests - 1);
    EXPECT_TRUE(t.skipped.empty());
    EXPECT_EQ(t.replayed, !with_file);
    EXPECT_TRUE(t.check.orientation_found);
    EXPECT_FALSE(t.check.as_expected);
    const auto fit = std::find_if(t.check.fits.begin(), t.check.fits.end(),
                                  [&](const turn_fit& f) { return f.mistake == *mistake; });
    EXPECT_NE(fit, t.check.fits.end());
    if (fit == t.check.fits.end()) return true;
    EXPECT_TRUE(has(t.findings, turn_mistake_sentence(*mistake)));
    // Both reports show it, with the cube it should have been.
    EXPECT_NE(text.find(turn_mistake_sentence(*mistake)), std::string::npos);
    EXPECT_NE(text.find("should have made"), std::string::npos);
    const std::string svg = report_svg(later);
    EXPECT_NE(svg.find("Turning check: request " + std::to_string(requests - 1)), std::string::npos);
    std::size_t small = 0;
    for (std::size_t at = svg.find("turn-facelet"); at != std::string::npos; at = svg.find("turn-facelet", at + 1))
      ++small;
    EXPECT_EQ(small, 108u);
    if (with_file) {
      // The program itself, given the copied data file: the same finding.
      const auto [status, out] =
          run_doctor((dir / "out.txt").string() + " --check --moves " + (dir / "answer.rtf").string());
      EXPECT_EQ(status, 0) << out;
      EXPECT_NE(out.find("the answer as the copied data file holds it"), std::string::npos) << out;
      EXPECT_NE(out.find(turn_mistake_sentence(*mistake)), std::string::npos) << out;
    }
    // The robot's own answer is among the candidates; where the mistake first
    // mattered is read in the first candidate it fits.
    const std::vector<robot_move>& told = t.answers[fit->answer];
    const std::vector<robot_move> made = as_turned(*mistake, told);
    for (int i = 0; i < fit->first_move; ++i)
      EXPECT_TRUE(made[i] == told[i]) << i;
    const int k = fit->first_move;
    EXPECT_TRUE(k >= static_cast<int>(made.size()) || made[k] != told[k]);
    if (t.check.fits.size() > 1) {
      EXPECT_TRUE(has(t.findings, "cannot tell them apart"));
      std::string others;
      for (const turn_fit& f : t.check.fits) {
        others += ' ';
        others += turn_mistake_text(f.mistake);
      }
      alike.push_back(name + " on " + moves_text(answer) + ":" + others);
    }
    return true;
  };

  // Near solved cubes answer fast, and so do their check scans: several
  // seeds of each mistake, the answer replayed; then two random cubes (3 s
  // of search each, on the host's clock: their answers are read from the
  // copied data file).
  for (const mistake_row& row : mistake_rows) {
    SCOPED_TRACE(row.name);
    int made = 0;
    for (int tries = 0; made < 3 && tries < 30; ++tries) {
      const cube start = random_scramble(rng, 3 + tries % 2);
      if (run_case(row, start, tries + 1, false)) ++made;
    }
    EXPECT_EQ(made, 3);
  }
  EXPECT_TRUE(run_case(mistake_rows[0], seeded_cube(7), 1, true));
  EXPECT_TRUE(run_case(mistake_rows[8], seeded_cube(8), 2, true));
  for (const std::string& a : alike) std::cout << "cannot be told apart: " << a << '\n';

  // The simulator with a check scan keeps the answer's data file and prints
  // the doctor's command with it; the doctor given it names the mistake. (The
  // harness logs to out.txt: the simulator counts requests in kq7_out.rtf.)
  std::filesystem::create_symlink("out.txt", dir / "kq7_out.rtf");
  const std::string sim = std::string(KQ7ROBOT) + " --plain --dir " + dir.path().string() +
                          " sim --moves \"0:1 4:2 1:-1 3:1 5:2\" --turn-mistake reverse:3 --rescan 2>&1";
  std::FILE* p = popen(sim.c_str(), "r");
  std::string out;
  char buf[512];
  for (std::size_t n; p && (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  if (p) pclose(p);
  const std::string copy = (dir / ("kq7dat-answer-" + std::to_string(requests + 1) + ".rtf")).string();
  EXPECT_NE(out.find(" -n " + std::to_string(requests + 2) + " --check --moves " + copy), std::string::npos) << out;
  const auto [status, doctor] = run_doctor((dir / "kq7_out.rtf").string() + " --check --moves " + copy);
  EXPECT_EQ(status, 0) << doctor;
  EXPECT_NE(doctor.find("the answer as the copied data file holds it"), std::string::npos) << doctor;
  EXPECT_NE(doctor.find(turn_mistake_sentence({turn_kind::reverse, 3, 0})), std::string::npos) << doctor;
}

// A robot that makes the answer right, then scans the cube in any
// orientation with a noisy sensor: no turning finding on any seed, with
// the replay's path or the copied answer. Served in process by the solve
// request's own code.
TEST_F(DoctorTurning, ARightRobotDrawsNoFinding) {
  cwd_guard cwd(dir.path());
  prepare_solve_request();
  std::string log = "Twistrobo\nSource $Revision: 6620 $\nSolve time 3000ms\n";
  int requests = 0;
  int checked = 0;
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937_64 rng(seed);
    cube c = random_scramble(rng, 1 + static_cast<int>(seed % 5));
    sensor_model m = typical_sensor(seed);
    testing::internal::CaptureStdout();
    dir.write("kq7dat.rtf", numbers_text(scan_numbers_of(c, m, sim_fault::none)));
    const int first = serve_solve_request();
    const std::vector<long long> data = parse_numbers(dir.read("kq7dat.rtf").value_or(""));
    const std::vector<robot_move> answer = parse_moves(data).value_or(std::vector<robot_move>{});
    apply_moves(c, answer);
    turn_whole_cube(c, m, static_cast<int>(seed % orientation_count));
    dir.write("kq7dat.rtf", numbers_text(scan_numbers_of(c, m, sim_fault::none)));
    const int second = serve_solve_request();
    log += testing::internal::GetCapturedStdout();
    requests += 2;
    ASSERT_EQ(first, 3);
    ASSERT_EQ(second, 3);

    const doctor_report later = diagnose(scan_from_log(log, requests, "log"));
    EXPECT_EQ(later.outcome, 3);
    for (const bool with_file : {false, true}) {
      std::optional<std::vector<robot_move>> file;
      if (with_file) file = answer;
      const doctor_turning t = check_robot_turning(log, requests, later, file);
      doctor_report with = later;
      add_turning(with, t);
      const std::string text = report_text(with, false);
      ASSERT_TRUE(t.applies);
      EXPECT_TRUE(t.check.orientation_found);
      EXPECT_TRUE(t.check.as_expected) << text;
      EXPECT_TRUE(t.check.fits.empty());
      EXPECT_EQ(t.findings.size(), 1u) << text;
      EXPECT_EQ(text.find("should have made"), std::string::npos) << text;
      EXPECT_TRUE(has(t.findings, "the robot made them right"));
      ++checked;
    }
    // The first request of a pair is no check scan.
    EXPECT_FALSE(check_robot_turning(log, requests - 1, diagnose(scan_from_log(log, requests - 1, "log"))).applies);
  }
  EXPECT_EQ(checked, 400);
}

// The search's clock driven by its steps: a solve request on it gives the
// same answer on any machine, and the replay finds it again.
struct step_clock {
  static inline long steps = 0;
  static constexpr long step_us = 10;  // 300000 steps in the 3 s budget
  clock_t (*clock)() = kq7_clock;
  void (*probe)(const cube&, int, int) = kq7_search_probe;
  step_clock() {
    steps = 0;
    kq7_clock = [] { return static_cast<clock_t>(steps * step_us); };
    kq7_search_probe = [](const cube&, int, int) { ++steps; };
  }
  ~step_clock() {
    kq7_clock = clock;
    kq7_search_probe = probe;
  }
};

// A random cube's answer (the whole 3 s budget of the step clock) replayed
// from the log alone, one face turned the other way, and a convention of
// turning no named mistake covers.
TEST_F(DoctorTurning, ReplaysARandomCubesAnswerAndNamesTheTurning) {
#ifdef KQ7_SANITIZED
  GTEST_SKIP() << "under the sanitizers a replay of 5 million steps takes minutes";
#endif
  struct row {
    const char* convention;
    const char* words;
  };
  const row rows[] = {{"faces:012345+turns:-1,2,-1", "on every face, turn 1 was made as -1"},
                      {"faces:123045", "the robot held the cube in another orientation while turning"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.convention);
    cube c = seeded_cube(12);
    const sensor_model m = typical_sensor(5);
    std::string log = "Twistrobo\n";
    std::vector<robot_move> answer;
    {
      cwd_guard cwd(dir.path());
      prepare_solve_request();
      testing::internal::CaptureStdout();
      {
        step_clock steps;
        dir.write("kq7dat.rtf", numbers_text(scan_numbers_of(c, m, sim_fault::none)));
        EXPECT_EQ(serve_solve_request(), 3);
      }
      answer = parse_moves(parse_numbers(dir.read("kq7dat.rtf").value_or(""))).value_or(answer);
      apply_moves(c, as_made(parse_move_convention(r.convention), answer));
      {
        step_clock steps;
        dir.write("kq7dat.rtf", numbers_text(scan_numbers_of(c, m, sim_fault::none)));
        EXPECT_EQ(serve_solve_request(), 3);
      }
      log += testing::internal::GetCapturedStdout();
    }
    ASSERT_GT(answer.size(), 8u);
    doctor_report later = diagnose(scan_from_log(log, 2, "log"));
    const doctor_turning t = check_robot_turning(log, 2, later, std::nullopt);
    add_turning(later, t);
    const std::string text = report_text(later, false);
    EXPECT_TRUE(t.replayed);
    EXPECT_TRUE(std::any_of(t.answers.begin(), t.answers.end(), [&](const auto& a) { return moves_text(a) == moves_text(answer); }))
        << text;
    EXPECT_TRUE(t.searched) << text;
    EXPECT_NE(text.find(r.words), std::string::npos) << text;
    EXPECT_NE(text.find("should have made"), std::string::npos) << text;
  }
}

// A request and its check scan served on the step clock: the robot made the
// answer as turned gives. Returns the log; answer: what the solver told.
using turning = std::function<std::vector<robot_move>(const std::vector<robot_move>&)>;
std::string served_pair(const scratch_dir& dir, cube c, const turning& turned, std::vector<robot_move>& answer) {
  const sensor_model m = typical_sensor(5);
  std::string log = "Twistrobo\n";
  cwd_guard cwd(dir.path());
  prepare_solve_request();
  testing::internal::CaptureStdout();
  for (int k = 0; k < 2; ++k) {
    step_clock steps;
    dir.write("kq7dat.rtf", numbers_text(scan_numbers_of(c, m, sim_fault::none)));
    EXPECT_EQ(serve_solve_request(), 3);
    if (k == 0) {
      answer = parse_moves(parse_numbers(dir.read("kq7dat.rtf").value_or(""))).value_or(answer);
      apply_moves(c, turned(answer));
    }
  }
  return log + testing::internal::GetCapturedStdout();
}

// A replay its cap ends before the robot's answer (as on a log from a solver
// faster than the replay reaches): nothing fits, and the doctor says the
// answer may lie past the replay and asks for the data file, never that the
// cube slipped. Given the file, it names the mistake.
TEST_F(DoctorTurning, ACappedReplayHedges) {
  // A cube whose search keeps several answers of the robot's length, the
  // robot's not the first: a cap just past the first leaves it out.
  for (uint64_t seed = 2; seed <= 12; ++seed) {
    std::vector<robot_move> answer;
    cube c = seeded_cube(seed);
    const std::string probe = served_pair(dir, c, [](const auto& a) { return a; }, answer);
    // The step clock's solver makes 300,000 steps: its answer lies within them.
    const answer_replay r =
        replay_answers(diagnose(scan_from_log(probe, 1, "log")).c, static_cast<int>(answer.size()), 300'000);
    if (r.answers.size() < 2 || moves_text(r.answers[0]) == moves_text(answer)) continue;
    SCOPED_TRACE(seed);
    const turn_mistake mistake{turn_kind::reverse, answer[0].turn == 2 ? answer[1].face : answer[0].face, 0};
    const std::string log = served_pair(dir, c, [&](const auto& a) { return as_turned(mistake, a); }, answer);
    doctor_report later = diagnose(scan_from_log(log, 2, "log"));
    const doctor_turning t = check_robot_turning(log, 2, later, std::nullopt, r.first_kept_step + 1);
    add_turning(later, t);
    const std::string text = report_text(later, false);
    EXPECT_TRUE(t.replay.capped) << text;
    EXPECT_NE(text.find("the robot's answer may lie past the replay"), std::string::npos) << text;
    EXPECT_NE(text.find("give it with --moves"), std::string::npos) << text;
    EXPECT_EQ(text.find("slipped"), std::string::npos) << text;
    const doctor_turning given = check_robot_turning(log, 2, later, answer, r.first_kept_step + 1);
    EXPECT_TRUE(has(given.findings, turn_mistake_sentence(mistake)));
    return;
  }
  FAIL() << "no cube of seeds 2 to 12 keeps the robot's answer after another of its length";
}

// Two things wrong at once, read from the solver's log with the answer's data
// file: both named, after the line that says two went wrong.
TEST_F(DoctorTurning, NamesTwoThingsWrongAtOnce) {
  std::vector<robot_move> told;
  served_pair(dir, seeded_cube(3), [](const auto& a) { return a; }, told);
  // One face with quarter turns reversed, another with half turns.
  const auto half = std::find_if(told.begin(), told.end(), [](const robot_move& m) { return m.turn == 2; });
  ASSERT_NE(half, told.end());
  const auto quarter =
      std::find_if(told.begin(), told.end(), [&](const robot_move& m) { return m.turn != 2 && m.face != half->face; });
  ASSERT_NE(quarter, told.end());
  const std::string a = std::to_string(quarter->face), b = std::to_string(half->face);
  struct row {
    std::string convention;
    const char* lost;
    std::string words[2];
  };
  const row rows[] = {
      {"faces:123045", "skip:6", {"held the cube in another orientation", "move 6 was left out"}},
      {"turns:" + a + ":-1,2,1+turns:" + b + ":1,1,-1", "none",
       {"face " + a + " was turned the other way", "face " + b + ": turn 2 was made as 1"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.convention);
    std::vector<robot_move> answer;
    const move_convention c = parse_move_convention(r.convention);
    const turn_mistake lost = parse_turn_mistake(r.lost);
    const std::string log =
        served_pair(dir, seeded_cube(3), [&](const auto& m) { return as_turned(lost, as_made(c, m)); }, answer);
    doctor_report later = diagnose(scan_from_log(log, 2, "log"));
    const doctor_turning t = check_robot_turning(log, 2, later, answer);
    add_turning(later, t);
    const std::string text = report_text(later, false);
    EXPECT_NE(text.find("two things went wrong at once"), std::string::npos) << text;
    for (const std::string& w : r.words) EXPECT_NE(text.find(w), std::string::npos) << text;
    EXPECT_EQ(text.find("slipped"), std::string::npos) << text;
  }
}

// Two check scans of one robot marked in one run: a way of turning found on
// either is tried on both. One that explains both is the finding; where the
// second answer was turned another way, the check scan no common way
// explains is named.
TEST_F(DoctorTurning, SeveralCheckScansAgreeOnOneWayOfTurning) {
  const turning held = [](const auto& a) { return as_made(parse_move_convention("faces:123045"), a); };
  const turning reversed = [](const auto& a) { return as_turned(turn_mistake{turn_kind::reverse_all, 0, 0}, a); };
  std::vector<robot_move> first;
  const std::string log1 = served_pair(dir, seeded_cube(3), held, first);
  struct row {
    turning second;
    std::string words[2];
  };
  const row rows[] = {
      {held, {"the check scans of requests 2, 4 agree", "held the cube in another orientation"}},
      {reversed, {"no one way of turning explains the check scans of requests 2, 4: ",
                  "(request 2) does not explain request 4: was the robot program changed between runs"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.words[0]);
    std::vector<robot_move> second;
    const std::string log2 = served_pair(dir, seeded_cube(5), r.second, second);
    const std::string log = log1 + log2.substr(std::string("Twistrobo\n").size());
    std::vector<doctor_turning> checks;
    for (const auto& [n, answer] : {std::pair{2, first}, {4, second}})
      checks.push_back(check_robot_turning(log, n, diagnose(scan_from_log(log, n, "log")), answer));
    const check_agreement a = agree_over_checks(checks);
    EXPECT_EQ(a.compared, (std::vector<int>{2, 4}));
    ASSERT_FALSE(a.findings.empty());
    EXPECT_EQ(a.findings[0].rfind(r.words[0], 0), 0u) << a.findings[0];
    EXPECT_NE(a.findings[0].find(r.words[1]), std::string::npos) << a.findings[0];
  }
}

// A builder solving one new cube after another, with no check scan between
// them: every request follows an answer with moves, and the doctor names no
// turning finding, shows no cube it should have made and replays nothing,
// until a request is marked as a check scan.
TEST_F(DoctorTurning, ASessionOfNewCubesDrawsNoTurningFinding) {
  std::string log = "Twistrobo\nSource $Revision: 6620 $\nSolve time 3000ms\n";
  {
    cwd_guard cwd(dir.path());
    prepare_solve_request();
    std::mt19937_64 rng(31);
    for (int k = 0; k < 4; ++k) {
      const cube c = random_scramble(rng, 3 + k % 3);
      testing::internal::CaptureStdout();
      dir.write("kq7dat.rtf", numbers_text(scan_numbers_of(c, typical_sensor(k + 1), sim_fault::none)));
      const int rsp = serve_solve_request();
      log += testing::internal::GetCapturedStdout();
      ASSERT_EQ(rsp, 3);
    }
  }
  dir.write("kq7_out.rtf", log);
  const std::string file = (dir / "kq7_out.rtf").string();
  for (int n = 2; n <= 4; ++n) {
    const auto [status, out] = run_doctor(file + " -n " + std::to_string(n));
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("the scan is good"), std::string::npos) << out;
    EXPECT_EQ(out.find("Turning check"), std::string::npos) << out;
    EXPECT_EQ(out.find("should have made"), std::string::npos) << out;
    EXPECT_EQ(out.find("replay of request"), std::string::npos) << out;
  }
  // Marked, the same request is checked: a new cube is not what the moves left.
  const auto [status, out] = run_doctor(file + " -n 3 --check");
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("Turning check (request 2, then this scan)"), std::string::npos) << out;
  EXPECT_NE(out.find("this check scan is not the cube they leave"), std::string::npos) << out;
  // The first request follows nothing: it cannot be a check scan.
  const auto [first_status, first_out] = run_doctor(file + " -n 1 --check");
  EXPECT_EQ(first_status, 1) << first_out;
  EXPECT_NE(first_out.find("--check needs a request that follows one answered with moves"), std::string::npos)
      << first_out;
}

// A corner twisted in place: the solver answers 5, the robot makes the
// moves, and the check scan shows every piece home but that corner, which the
// doctor names by its faces.
TEST_F(DoctorTurning, TheRescanAfterAnAnswerFiveNamesTheTwistedPiece) {
  struct row {
    sim_fault fault;
    const char* kind;
    std::size_t stickers;
  };
  for (const row& r : {row{sim_fault::twist, "the corner of faces ", 3}, row{sim_fault::flip, "the edge of faces ", 2}}) {
    SCOPED_TRACE(r.kind);
    // The piece of slot 0 made wrong on the solved cube: its faces, then the
    // cube scrambled with it.
    const cube wrong_home = with_fault(cube(), r.fault);
    std::vector<int> faces;
    for (int f = 0; f < 6; ++f)
      for (int p = 0; p < 8; ++p)
        if (wrong_home.sticker[f][p] != f) faces.push_back(f);
    ASSERT_EQ(faces.size(), r.stickers);
    std::mt19937_64 rng(41);
    cube c = wrong_home;
    int mf[6], mr[6];
    random_moves(rng, 6, mf, mr);
    for (int i = 0; i < 6; ++i) c.rot(mf[i], mr[i]);
    const sensor_model m = typical_sensor(3);
    std::string log = "Twistrobo\n";
    std::vector<robot_move> answer;
    {
      cwd_guard cwd(dir.path());
      prepare_solve_request();
      testing::internal::CaptureStdout();
      dir.write("kq7dat.rtf", numbers_text(scan_numbers_of(c, m, sim_fault::none)));
      const int first = serve_solve_request();
      answer = parse_moves(parse_numbers(dir.read("kq7dat.rtf").value_or(""))).value_or(answer);
      apply_moves(c, answer);
      dir.write("kq7dat.rtf", numbers_text(scan_numbers_of(c, m, sim_fault::none)));
      const int second = serve_solve_request();
      log += testing::internal::GetCapturedStdout();
      ASSERT_EQ(first, 5);
      ASSERT_EQ(second, 5);
    }
    const doctor_report later = diagnose(scan_from_log(log, 2, "log"));
    const doctor_turning t = check_robot_turning(log, 2, later, answer);
    EXPECT_TRUE(t.applies);
    EXPECT_TRUE(t.check.as_expected);
    ASSERT_TRUE(has(t.findings, r.kind)) << t.piece;
    EXPECT_TRUE(has(t.findings, "turn it back by hand"));
    for (int f : faces) EXPECT_NE(t.piece.find(std::to_string(f) + " ("), std::string::npos) << t.piece;
    // A check scan after an answer 3 has no such piece to name.
    EXPECT_EQ(twisted_piece(cube(), t.scanned), "");
  }
}

}  // namespace
