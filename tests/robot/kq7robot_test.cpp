// The robot stand-in as a program: its exit statuses, what it writes into the
// solver's files and what it prints. A thread plays the solver's part, or the
// real solver does (the reasons of its answers).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "host/host_link.h"
#include "scratch_dir.h"
#include "sim/random_cube.h"
#include "sim/robot_sim.h"
#include "sim/sensor_model.h"
#include "solver_process.h"

using namespace std::chrono_literals;

namespace {

struct run_result {
  int status;
  std::string output;  // standard output and error
};

run_result run_robot(const scratch_dir& dir, const std::string& args) {
  const std::string cmd = std::string(KQ7ROBOT) + " --dir " + dir.path().string() + " " + args + " 2>&1";
  std::FILE* p = popen(cmd.c_str(), "r");
  run_result r{-1, ""};
  if (!p) return r;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

TEST(Kq7robotTest, SolveWritesTheScanAndPrintsTheDumpAsANet) {
  scratch_dir dir;
  std::string scan, numbers;
  for (int k = 0; k < 162; ++k) {
    scan += std::to_string(k) + (k % 3 == 2 ? "\n" : " ");
    numbers += std::to_string(k) + "\r";
  }
  dir.write("scan.txt", scan);
  std::string seen_scan;
  std::thread solver([&] {
    for (int i = 0; i < 1000; ++i) {
      if (dir.read(cmd_fname) == "6\r") {
        seen_scan = dir.read(dat_fname).value_or("");
        std::string dump = "0\r114\r98\r111\r103\r119\r121\r";
        for (int s = 0; s < 48; ++s) dump += std::to_string(s == 0 ? 3 : s / 8) + "\r";
        dir.write(dat_fname, dump);
        dir.write(cmd_fname, "7\r");
        return;
      }
      std::this_thread::sleep_for(5ms);
    }
  });
  run_result r = run_robot(dir, "solve --command 6 --scan " + (dir / "scan.txt").string());
  solver.join();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(seen_scan, numbers);
  EXPECT_EQ(r.output,
            "command 6 -> response 7: scan error: no usable cube, the dump shows what was seen\n"
            "reason: not known (no log of this request in the folder, and the scan sent replays to another "
            "answer); run kq7robot doctor on the solver's log\n"
            "scan-error dump:\n"
            "      w w w\n"
            "      w w w\n"
            "      w w w\n"
            "r r r b b b o o o g g g\n"
            "r r r b b b o o o g g g\n"
            "g r r b b b o o o g g g\n"
            "      y y y\n"
            "      y y y\n"
            "      y y y\n");
}

TEST(Kq7robotTest, FailuresHaveTheirOwnStatus) {
  scratch_dir dir;
  run_result none = run_robot(dir, "--timeout 0.3 ping");
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.output.find("no response to command 2 within 0.3 s. Is kq7solver running in " + dir.path().string()),
            std::string::npos)
      << none.output;
  EXPECT_EQ(dir.read(cmd_fname), "2\r");

  run_result short_scan = run_robot(dir, "solve --readings 1 2 3");
  EXPECT_EQ(short_scan.status, 64);
  EXPECT_FALSE(dir.read(dat_fname));

  dir.write("bad.txt", "1 2 3 x");
  run_result bad_file = run_robot(dir, "solve --scan " + (dir / "bad.txt").string());
  EXPECT_EQ(bad_file.status, 1);
  EXPECT_NE(bad_file.output.find("not a number"), std::string::npos) << bad_file.output;
  EXPECT_FALSE(dir.read(dat_fname));
}

// With no answer, the hint fits the folder: where the kit's start script
// holds its lock (a restart pause, say), a solver started by hand would be a
// second one there, so the hint sends the user to the script's status.
TEST(Kq7robotTest, NoAnswerHintFollowsTheKitsLock) {
  struct hint_case {
    bool kit_lock;
    const char* said;
    const char* never;
  };
  for (const hint_case& k : {hint_case{false, "Start one there (cd ", "kq7solver.sh"},
                             hint_case{true, "sh kq7solver.sh status ", "Start one there"}}) {
    scratch_dir dir;
    if (k.kit_lock) std::filesystem::create_directory(dir / "kq7solver.lock");
    const run_result r = run_robot(dir, "--timeout 0.1 ping");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find(k.said + dir.path().string()), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(k.never), std::string::npos) << r.output;
  }
}

TEST(Kq7robotTest, ShowReadsTheDataFileAsAMoveList) {
  scratch_dir dir;
  dir.write(dat_fname, "2\r4\r2\r0\r0\r-1\r0\r");
  run_result r = run_robot(dir, "show --as 3");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "2 moves: 4:2 0:-1\n");
}

TEST(Kq7robotTest, DoctorExplainsACopiedFile) {
  scratch_dir dir;
  std::string cut;
  for (int k = 0; k < 100; ++k) cut += std::to_string(k % 3 == 0 ? 220 : 60) + "\r";
  dir.write("scan.rtf", cut);
  run_result r = run_robot(dir, "doctor " + (dir / "scan.rtf").string() + " --svg " + (dir / "pic.svg").string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Outcome 7: scan error"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("the robot program wrote 100 numbers, not 162"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << "colour escapes in a pipe";
  EXPECT_EQ(dir.read("pic.svg").value_or("").rfind("<?xml", 0), 0u);

  // A log without a solve request, and a request the log does not hold.
  dir.write("kq7_out.rtf", "Twistrobo\nSource $Revision: 6620 $\nSolve time 3000ms\n");
  run_result empty = run_robot(dir, "doctor " + (dir / "kq7_out.rtf").string());
  EXPECT_EQ(empty.status, 1);
  EXPECT_NE(empty.output.find("the log holds no solve request"), std::string::npos) << empty.output;
  run_result beyond = run_robot(dir, "doctor --request 2 " + (dir / "scan.rtf").string());
  EXPECT_EQ(beyond.status, 1);
  EXPECT_NE(beyond.output.find("a data file, not a log"), std::string::npos) << beyond.output;
  // Several requests are check scans of one robot: only with --check.
  run_result several = run_robot(dir, "doctor -n 1 -n 2 " + (dir / "kq7_out.rtf").string());
  EXPECT_EQ(several.status, 1);
  EXPECT_NE(several.output.find("several requests only with --check"), std::string::npos) << several.output;
}

TEST(Kq7robotTest, DoctorSkipsAnUnreadableEarlierRequest) {
  // Request 1 lost a reading line and was answered with moves; request 2,
  // marked as its check scan, is whole. Its report goes on, and says
  // request 1 was skipped.
  const std::vector<int> v = scan_numbers_of(seeded_cube(1), sensor_model{}, sim_fault::none);
  auto face_line = [&](int f) {
    std::string l = "Face: " + std::to_string(f) + " ";
    for (int k = 0; k < 9; ++k) {
      const int x = 3 * (9 * f + k);
      char triple[48];
      std::snprintf(triple, sizeof triple, "[%d,%d,%d]", v[x], v[x + 1], v[x + 2]);
      l += triple;
    }
    return l + "\n";
  };
  std::string log = "Twistrobo\n";
  for (int f = 0; f < 5; ++f) log += face_line(f);
  log += "Moves: 3\nSolved\n";
  for (int f = 0; f < 6; ++f) log += face_line(f);
  log += "Solved\n";
  scratch_dir dir;
  dir.write("kq7_out.rtf", log);
  run_result r = run_robot(dir, "doctor --check " + (dir / "kq7_out.rtf").string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("kq7_out.rtf, request 2 of 2"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("request 1 skipped, it cannot be read: log, request 1 of 2: expected six or twelve reading "
                          "lines, found 5"),
            std::string::npos)
      << r.output;
}

// The reason of every 7 and 5 of the simulator's faults, through the real
// solver: from its log when it keeps one in the folder, from the scan sent
// when it does not (started with an argument; the log of the first solver is
// still there, but it does not grow). A refused scan draws no net.
class Kq7robotReasonTest : public SolverProcessTest {};

TEST_F(Kq7robotReasonTest, EverySevenAndFiveOfTheSimulatorsFaults) {
  struct row {
    const char* fault;
    int rsp;
    const char* reason;  // part of the reason line
    bool refused;
  };
  const row rows[] = {
      {"twist", 5, "cannot be solved: a twisted corner", false},
      {"flip", 5, "cannot be solved: a flipped edge", false},
      {"misread", 7, "its colours run the wrong way round", false},
      {"dark", 7, "the solver refused the scan (Scan ambiguous: centres 0 and 1 read alike): every reading is 0",
       true},
      {"cut", 7, "the solver refused the scan (Scan incomplete: 100 of 162 numbers): the robot program wrote 100",
       true},
      {"range", 7, "the solver refused the scan (Scan out of range: facelet 20): the robot program wrote",
       true},
  };
  proc.set_ps("exit 0");
  for (const bool logged : {true, false}) {
    proc.start(!logged);
    for (const row& c : rows) {
      // Searches take seconds: the scan sent is tried on the scan errors.
      if (!logged && c.rsp == 5) continue;
      SCOPED_TRACE(std::string(c.fault) + (logged ? ", log" : ", no log"));
      const run_result r = run_robot(dir, std::string("--timeout 60 sim --seed 3 --fault ") + c.fault);
      EXPECT_EQ(r.status, 1) << r.output;  // the cube did not end solved
      EXPECT_NE(r.output.find("-> response " + std::to_string(c.rsp) + ":"), std::string::npos) << r.output;
      const std::size_t at = r.output.find("\nreason");
      ASSERT_NE(at, std::string::npos) << r.output;
      const std::string line = r.output.substr(at + 1, r.output.find('\n', at + 1) - at - 1);
      EXPECT_EQ(line.rfind(std::string("reason (") + (logged ? "the solver's log" : "the scan sent") + "): ", 0), 0u)
          << line;
      EXPECT_NE(line.find(c.reason), std::string::npos) << line;
      EXPECT_EQ(r.output.find("scan-error dump") != std::string::npos, c.rsp == 7 && !c.refused) << r.output;
    }
    proc.stop();
  }
}

}  // namespace

// The simulator's reading-order mistakes reach the solver as a robot program
// would make them, and the reason line names the mistake and its face.
TEST_F(Kq7robotReasonTest, ScanMistakesAreMadeAndNamed) {
  struct row {
    const char* mistake;
    const char* reason;  // what follows "reason (the solver's log): "
    const char* also;    // later in the line
  };
  const row rows[] = {
      {"rotate:2:1",
       "the simplest order that explains the scan: face 2 was read a quarter turn late: its first reading is the "
       "corner with faces 1 and 4 (position 2)",
       ""},
      {"swap:1:3", "the simplest order that explains the scan: faces 1 and 3 were read in each other's place", ""},
      // Every face read mirrored fits such a scan too, but puts back the
      // cube's mirror image: never offered.
      {"swap:4:5", "the simplest order that explains the scan: faces 4 and 5 were read in each other's place",
       "Put back in that order"},
  };
  proc.set_ps("exit 0");
  proc.start(false);
  for (const row& c : rows) {
    SCOPED_TRACE(c.mistake);
    const run_result r = run_robot(dir, std::string("--timeout 60 sim --seed 3 --scan-mistake ") + c.mistake);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(std::string(", scan mistake ") + c.mistake + "):"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("-> response 7:"), std::string::npos) << r.output;
    const std::size_t at = r.output.find("\nreason (the solver's log): ");
    ASSERT_NE(at, std::string::npos) << r.output;
    const std::string line = r.output.substr(at + 1, r.output.find('\n', at + 1) - at - 1);
    EXPECT_EQ(line.find(c.reason), std::string("reason (the solver's log): ").size()) << line;
    EXPECT_NE(line.find(c.also), std::string::npos) << line;
    EXPECT_EQ(line.find("mirrored"), std::string::npos) << line;
  }
  const run_result bad = run_robot(dir, "sim --seed 3 --scan-mistake rotate:9:1");
  EXPECT_EQ(bad.status, 64);
  EXPECT_NE(bad.output.find("not a scan mistake \"rotate:9:1\""), std::string::npos) << bad.output;
}
