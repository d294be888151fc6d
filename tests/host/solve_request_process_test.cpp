// Solve requests end to end: the real kq7solver binary in a scratch directory
// beside a dummy ./lms2012, served through its files with virtual cubes of the
// robot simulator (tools/sim/robot_sim.h). Each test starts one solver (1 s
// start-up pause) and runs a whole sequence of requests through it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/host_link.h"
#include "sim/random_cube.h"
#include "link/robot_link.h"
#include "sim/robot_sim.h"
#include "scratch_dir.h"
#include "sim/sensor_model.h"
#include "link/solver_harness.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Uniformly random cubes spend the whole 3000 ms budget; cubes a few turns
// from solved stop early. The sanitizer build runs several times slower.
#ifdef KQ7_SANITIZED
constexpr int random_cubes = 3;
constexpr int near_cubes = 40;
#else
constexpr int random_cubes = 20;
constexpr int near_cubes = 300;
#endif

constexpr auto response_timeout = 60s;

using lines = std::vector<std::string>;

lines split_lines(const std::string& text) {
  lines out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    out.push_back(text.substr(pos, nl - pos));
    pos = nl + 1;
  }
  return out;
}

// The nine lines the solver draws for a cube whose letters are l.
lines net_lines(const net_letters& l) { return split_lines(net_text(l, false)); }

// The reading lines of the raw metric mode for a scan (missing numbers 0).
lines raw_reading_lines(std::vector<int> numbers) {
  numbers.resize(scan_numbers, 0);
  lines out;
  for (int f = 0; f < 6; ++f) {
    std::string s = "Face: " + std::to_string(f) + " ";
    for (int k = 0; k < 9; ++k) {
      const int i = 3 * (9 * f + k);
      char triple[48];
      std::snprintf(triple, sizeof triple, "[%d,%d,%d]", numbers[i], numbers[i + 1], numbers[i + 2]);
      s += triple;
    }
    out.push_back(s);
  }
  return out;
}

bool is_reading_line(const std::string& s) { return s.rfind("Face: ", 0) == 0; }

// The log of one request cut in two: the classification attempts (reading
// lines, "Valid: i" / "Valid pieces: i") and everything after them.
struct request_log {
  lines attempts;
  lines rest;
};

request_log cut_log(const lines& l) {
  request_log out;
  std::size_t i = 0;
  while (i < l.size() && (is_reading_line(l[i]) || l[i].rfind("Valid", 0) == 0)) out.attempts.push_back(l[i++]);
  out.rest.assign(l.begin() + static_cast<long>(i), l.end());
  return out;
}

lines concat(std::initializer_list<lines> parts) {
  lines v;
  for (const lines& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

class SolveRequestProcess : public ::testing::Test {
 protected:
  scratch_dir dir;
  robot_link robot{dir.path()};
  sensor_model sensor;
  solver_harness proc{dir.path(), solver_command(KQ7SOLVER)};
  pid_t vm = -1;
  std::size_t log_seen = 0;

  void SetUp() override {
    // The controller's virtual machine: a sleeping process run as ./lms2012,
    // the only process the stand-in ps lists besides its header.
    vm = proc.start_dummy("./lms2012");
    proc.set_ps(ps_listing_of({vm}));
    proc.start(true);
    // The first answer comes after the start-up pause, the ps lookup and
    // the preparation.
    ASSERT_EQ(robot.exchange(2, response_timeout), 1);
  }

  std::string solver_log() const { return dir.read("out.txt").value_or(""); }

  // The output log lines written since the last call. Standard output is
  // flushed once per solve request, so the start-up lines (banner and the
  // dummy's PID) arrive with the first request.
  lines new_log() {
    const std::string all = solver_log();
    std::string fresh = all.substr(log_seen);
    if (log_seen == 0) {
      const std::string startup = "Twistrobo\nSource $Revision: 6620 $\nSolve time 3000ms\nPID " + std::to_string(vm) + "\n";
      EXPECT_EQ(fresh.rfind(startup, 0), 0u) << fresh;
      if (fresh.rfind(startup, 0) == 0) fresh.erase(0, startup.size());
    }
    log_seen = all.size();
    return split_lines(fresh);
  }

  // Writes the scan (numbers or raw text), sends cmd, and returns the
  // response; none when the solver does not answer in time.
  std::optional<int> request(const std::vector<int>& scan, int cmd = 4) {
    robot.write_scan(scan);
    return robot.exchange(cmd, response_timeout);
  }
  std::optional<int> request_text(const std::string& text) {
    dir.write(dat_fname, text);
    return robot.exchange(4, response_timeout);
  }

  std::vector<int> scan_of(const cube& c, sim_fault f = sim_fault::none) { return scan_numbers_of(c, sensor, f); }

  // The moves of the data file, turned on c; fails the test when the data
  // file holds no move list.
  int apply_answer(cube& c) {
    std::optional<std::vector<robot_move>> moves = parse_moves(robot.read_data());
    EXPECT_TRUE(moves.has_value());
    if (!moves) return -1;
    apply_moves(c, *moves);
    return static_cast<int>(moves->size());
  }
};

TEST_F(SolveRequestProcess, SolvedScanAnswersAnEmptyListAndLogsInOrder) {
  const cube solved;
  ASSERT_EQ(request(scan_of(solved)), 3);
  EXPECT_EQ(dir.read(dat_fname), "0\r");
  const lines log = new_log();
  ASSERT_EQ(log.size(), 6u + 1 + 9 + 2) << testing::PrintToString(log);
  for (int f = 0; f < 6; ++f) EXPECT_EQ(log[f].rfind("Face: " + std::to_string(f) + " [", 0), 0u) << log[f];
  const lines after = {log.begin() + 6, log.end()};
  EXPECT_EQ(after, concat({{"Valid: 0"},
                           {"      w w w", "      w w w", "      w w w", "r r r b b b o o o g g g",
                            "r r r b b b o o o g g g", "r r r b b b o o o g g g", "      y y y", "      y y y",
                            "      y y y"},
                           {"Moves: 0", "Solved"}}));
}

// Uniformly random cubes: every answer is 3 and its moves solve the virtual
// cube. While the search runs, the controller's process sits at priority
// 19; afterwards at 0 (setting 0 back needs privilege). A ping between two
// solves touches neither the data file nor the priority; command 6 is
// served like 4.
TEST_F(SolveRequestProcess, RandomCubesAreSolved) {
  sensor = typical_sensor();
  const bool root = geteuid() == 0;
  const int cubes = count_from_env("KQ7_RANDOM_CUBES", random_cubes);
  for (int k = 0; k < cubes; ++k) {
    SCOPED_TRACE("seed " + std::to_string(k));
    sensor.seed = 1000 + k;
    cube c = seeded_cube(k);
    robot.write_scan(scan_of(c));
    const int cmd = k % 2 == 0 ? 4 : 6;
    robot.write_command(cmd);
    // The search takes the whole budget: the priority is seen at 19 long
    // before the response.
    bool low = false;
    std::optional<int> rsp;
    const auto end = std::chrono::steady_clock::now() + response_timeout;
    while (!rsp && std::chrono::steady_clock::now() < end) {
      if (nice_of(vm) == 19) low = true;
      rsp = robot.wait_response(0ms);
      if (!rsp) std::this_thread::sleep_for(20ms);
    }
    ASSERT_EQ(rsp, 3);
    EXPECT_TRUE(low) << "the controller's process was never seen at priority 19";
    if (root) {
      // The priority is restored right after the response is written.
      for (int i = 0; i < 100 && nice_of(vm) != 0; ++i) std::this_thread::sleep_for(10ms);
      EXPECT_EQ(nice_of(vm), 0);
    }
    // The log: one or two blocks of reading lines, the accepted attempt,
    // the net of the scanned cube in its true colours, the moves, "Solved".
    const cube scanned = c;
    const int n = apply_answer(c);
    EXPECT_TRUE(c.is_solved());
    EXPECT_GT(n, 0);
    const request_log log = cut_log(new_log());
    ASSERT_TRUE(log.attempts.size() == 7 || log.attempts.size() == 13) << testing::PrintToString(log.attempts);
    const std::string& valid = log.attempts.back();
    for (std::size_t i = 0; i + 1 < log.attempts.size(); ++i)
      EXPECT_EQ(log.attempts[i].rfind("Face: " + std::to_string(i % 6) + " [", 0), 0u) << log.attempts[i];
    EXPECT_TRUE(testing::internal::RE::FullMatch(valid, log.attempts.size() == 7 ? "Valid: ([0-9]|1[01])"
                                                                                 : "Valid: (1[2-9]|2[0-3])"))
        << valid;
    EXPECT_EQ(log.rest, concat({net_lines(cube_letters(scanned, sensor)), {"Moves: " + std::to_string(n), "Solved"}}));

    if (k == 0) {
      const std::optional<std::string> answer = dir.read(dat_fname);
      const auto written = fs::last_write_time(robot.dat_path());
      // A mark the solver never sets (without privilege the priority cannot
      // come back down from 19).
      const int mark = root ? 7 : nice_of(vm);
      setpriority(PRIO_PROCESS, vm, mark);
      const int nice_before = nice_of(vm);
      EXPECT_EQ(robot.exchange(2, response_timeout), 1);
      EXPECT_EQ(dir.read(dat_fname), answer);
      EXPECT_EQ(fs::last_write_time(robot.dat_path()), written);
      EXPECT_EQ(nice_of(vm), nice_before);
      EXPECT_TRUE(new_log().empty());
    }
  }
  if (!root) GTEST_SKIP() << "not root: the solver cannot set the priority back to 0, so that was not checked";
}

// Cubes a few turns from solved: the search stops early below 8 moves.
TEST_F(SolveRequestProcess, NearCubesStopBelowEightMoves) {
  std::mt19937_64 rng(7);
  for (int k = 0; k < near_cubes; ++k) {
    const int turns = 1 + k % 5;
    cube c = random_scramble(rng, turns);
    SCOPED_TRACE("cube " + std::to_string(k) + ", " + std::to_string(turns) + " turns");
    ASSERT_EQ(request(scan_of(c), k % 2 == 0 ? 4 : 6), 3);
    const int n = apply_answer(c);
    EXPECT_TRUE(c.is_solved());
    EXPECT_LT(n, 8);
    EXPECT_EQ(new_log().back(), "Solved");
  }
}

// Legal pieces in an unsolvable arrangement: the attempts fall back to the
// last one with legal pieces, the moves are written but leave the cube
// unsolved, and the second net shows the state after them.
TEST_F(SolveRequestProcess, UnsolvableArrangementAnswersFive) {
  const sim_fault faults[] = {sim_fault::twist, sim_fault::flip};
  for (sim_fault f : faults) {
    SCOPED_TRACE(std::string(fault_name(f)));
    cube c = with_fault(seeded_cube(42), f);
    const std::vector<int> scan = scan_of(c);
    ASSERT_EQ(request(scan), 5);
    const lines log = new_log();
    cube after = c;
    const int n = apply_answer(after);
    EXPECT_FALSE(after.is_solved());
    // Both metric modes fail, attempt 23 is redone, then the two nets.
    ASSERT_EQ(log.size(), 12u + 1 + 6 + 9 + 1 + 9 + 1) << testing::PrintToString(log);
    const lines raw = raw_reading_lines(scan);
    EXPECT_EQ(lines(log.begin() + 6, log.begin() + 12), raw);
    EXPECT_EQ(log[12], "Valid pieces: 23");
    EXPECT_EQ(lines(log.begin() + 13, log.begin() + 19), raw);
    EXPECT_EQ(lines(log.begin() + 19, log.end()),
              concat({net_lines(cube_letters(c, sensor)), {"Moves: " + std::to_string(n)},
                      net_lines(cube_letters(after, sensor)), {"Cube error?"}}));
  }
}

// Scans that are no cube, or that the solver must not act on: response 7, a
// dump of the classified cube, and the log ends with the reason, the net of
// that cube and "Scan error?". The reasons are checked in the order
// incomplete, out of range, ambiguous, pieces.
TEST_F(SolveRequestProcess, ScanErrorsAnswerSevenWithADump) {
  const cube c = seeded_cube(5);
  const std::vector<int> good = scan_of(c);
  auto with = [&](std::initializer_list<std::pair<int, int>> changes) {
    std::vector<int> v = good;
    for (auto [i, x] : changes) v[i] = x;
    return v;
  };
  std::vector<int> alike = good;  // the centre of face 5 reads like that of face 3
  std::copy_n(good.begin() + 3 * 35, 3, alike.begin() + 3 * 53);
  std::vector<int> grey(scan_numbers, 150);
  std::vector<int> garbage(scan_numbers);
  std::mt19937_64 rng(11);
  for (int& x : garbage) x = static_cast<int>(rng() % 400);
  std::string good_text;
  for (int k = 0; k < scan_numbers; ++k) good_text += std::to_string(good[k]) + (k == 90 ? " x " : " ");

  struct scan_case {
    const char* name;
    std::string text;     // the data file
    const char* reason;   // the line before the net; nullptr: none
  };
  const scan_case cases[] = {
      {"mirror-image corner", data_text(scan_of(with_fault(c, sim_fault::misread))), nullptr},
      {"garbage", data_text(garbage), nullptr},
      {"empty file", "", "Scan incomplete: 0 of 162 numbers"},
      {"cut short", data_text(scan_of(c, sim_fault::cut)), "Scan incomplete: 100 of 162 numbers"},
      {"text among the numbers", good_text, "Scan incomplete: 91 of 162 numbers"},
      {"above 32767", data_text(with({{3 * 20 + 1, 32768}})), "Scan out of range: facelet 20"},
      {"negative", data_text(with({{3 * 7 + 2, -1}})), "Scan out of range: facelet 7"},
      {"beyond int", data_text(good).replace(0, std::to_string(good[0]).size(), "99999999999"),
       "Scan out of range: facelet 0"},
      {"first of two", data_text(with({{3 * 30, 40000}, {3 * 12 + 1, -7}})), "Scan out of range: facelet 12"},
      {"dark sensor", data_text(std::vector<int>(scan_numbers, 0)), "Scan ambiguous: centres 0 and 1 read alike"},
      {"grey readings", data_text(grey), "Scan ambiguous: centres 0 and 1 read alike"},
      {"two centres alike", data_text(alike), "Scan ambiguous: centres 3 and 5 read alike"},
      {"incomplete before out of range", "1 2 -3 4 5", "Scan incomplete: 5 of 162 numbers"},
      {"out of range before ambiguous", data_text(with({{0, -1}, {3 * 53, 0}, {3 * 53 + 1, 0}, {3 * 53 + 2, 0},
                                                       {3 * 44, 0}, {3 * 44 + 1, 0}, {3 * 44 + 2, 0}})),
       "Scan out of range: facelet 0"},
  };
  for (const scan_case& sc : cases) {
    SCOPED_TRACE(sc.name);
    ASSERT_EQ(request_text(sc.text), 7);
    std::optional<scan_dump> d = parse_dump(robot.read_data());
    ASSERT_TRUE(d.has_value()) << "no well-formed dump";
    // Every centre holds a different colour letter, every sticker a face.
    std::string centres;
    for (int v : d->centre) centres += static_cast<char>(v);
    std::sort(centres.begin(), centres.end());
    EXPECT_EQ(centres, "bgorwy");
    for (int v : d->sticker) {
      EXPECT_TRUE(v >= 0 && v < 6) << v;
    }

    const request_log log = cut_log(new_log());
    EXPECT_GE(log.attempts.size(), 6u);
    const lines net = net_lines(dump_letters(*d));
    EXPECT_EQ(log.rest, concat({sc.reason ? lines{sc.reason} : lines{}, net, {"Scan error?"}}));
  }
}

// What the mends show in the log: missing readings are 0, never the previous
// request's; an out-of-range reading is 0 before any metric is computed; a
// dark scan, which every classification turns into the solved cube, is
// still refused.
TEST_F(SolveRequestProcess, MendedReadingsAreZero) {
  const cube c = seeded_cube(9);
  const std::vector<int> good = scan_of(c);
  ASSERT_EQ(request(good), 3);
  new_log();

  std::vector<int> cut(good.begin(), good.begin() + 100);
  ASSERT_EQ(request(cut), 7);
  lines log = new_log();
  ASSERT_GE(log.size(), 12u);
  // No attempt accepts the cut scan, so the second block is the raw mode.
  EXPECT_EQ(lines(log.begin() + 6, log.begin() + 12), raw_reading_lines(cut));

  std::vector<int> over = good;
  over[3 * 20 + 1] = 40000;
  ASSERT_EQ(request(over), 7);
  log = new_log();
  int blocks = 0;
  for (const std::string& s : log) {
    if (s.rfind("Face: 2 ", 0) != 0) continue;
    ++blocks;
    // Facelet 20 is reading 2 of face 2: its triple shows green 0 in both
    // modes (white balance scales 0 to 0).
    std::size_t at = 8;
    for (int k = 0; k < 2; ++k) at = s.find(']', at) + 1;
    const std::string triple = s.substr(at, s.find(']', at) + 1 - at);
    EXPECT_NE(triple.find(",0,"), std::string::npos) << s;
  }
  EXPECT_GE(blocks, 1);
  EXPECT_EQ(cut_log(log).rest.front(), "Scan out of range: facelet 20");

  ASSERT_EQ(request(std::vector<int>(scan_numbers, 0)), 7);
  log = new_log();
  ASSERT_EQ(log.size(), 6u + 1 + 1 + 9 + 1) << testing::PrintToString(log);
  EXPECT_EQ(log[6], "Valid: 0");  // the classification alone would have answered 3
  EXPECT_EQ(log[7], "Scan ambiguous: centres 0 and 1 read alike");
}

// The simulator as a program: it prints the virtual cube before and after,
// and its last line and exit status say whether the cube ended solved.
TEST_F(SolveRequestProcess, SimulatorReportsWhetherTheCubeEndedSolved) {
  struct row {
    const char* args;
    int status;
    const char* last_line;  // regular expression
  };
  const row rows[] = {
      {"sim --moves '0:1 4:2 1:-1'", 0, "^solved: yes, moves: [1-7], solver wall time: [0-9]+ ms$"},
      {"sim --seed 3 --fault dark", 1, "^solved: no, moves: 0, solver wall time: [0-9]+ ms$"},
      {"sim --seed 3 --fault misread --command 6", 1, "^solved: no, moves: 0, solver wall time: [0-9]+ ms$"},
      {"sim --moves 0:7", 3, "^kq7robot: not a move \"0:7\""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.args);
    const std::string cmd = std::string(KQ7ROBOT) + " --dir " + dir.path().string() + " " + r.args + " 2>&1";
    std::FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int st = pclose(p);
    EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, r.status) << out;
    const lines l = split_lines(out);
    ASSERT_FALSE(l.empty());
    EXPECT_TRUE(testing::internal::RE::PartialMatch(l.back(), r.last_line)) << out;
    if (r.status == 0) {
      // Plain letters when the output is no terminal: the scrambled cube,
      // then the solved one.
      cube c;
      apply_moves(c, parse_move_text("0:1 4:2 1:-1"));
      const lines before = net_lines(cube_letters(c, sensor));
      EXPECT_EQ(lines(l.begin() + 1, l.begin() + 10), before) << out;
      const lines solved = net_lines(cube_letters(cube(), sensor));
      EXPECT_EQ(lines(l.end() - 10, l.end() - 1), solved) << out;
    }
  }
}

}  // namespace
