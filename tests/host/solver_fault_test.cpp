// Faults around a request, with the real solver: the solver dying while the
// controller's process is slowed down, the data file changing under a
// pending command or during the search, data files no robot would write,
// a ps that fails, and logs that cannot be created. Each test starts its own
// solver (1 s start-up pause each).
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <random>

#include "sim/robot_sim.h"
#include "sim/sensor_model.h"
#include "priority_recorder.h"
#include "solver_process.h"

namespace {

// A search spends 3 s of processor time; on a loaded machine (or under the
// sanitizers) its wall time is several times that.
constexpr auto search_timeout = 60s;

class SolverFaultTest : public SolverProcessTest {
 protected:
  pid_t vm = -1;

  // The controller's process, the only one the stand-in ps lists.
  void start_vm() {
    vm = proc.start_dummy("./lms2012");
    proc.set_ps(ps_listing_of({vm}));
  }

  // A uniformly random cube as the default sensor reads it: its search spends
  // the whole budget.
  static std::vector<int> random_scan(uint64_t seed, cube* c = nullptr) {
    const cube cc = seeded_cube(seed);
    if (c) *c = cc;
    return scan_numbers_of(cc, sensor_model{}, sim_fault::none);
  }

  // Sends command 4 for the scan and returns once the search runs: the
  // controller's process is at priority 19 and the solver has used 0.3 s of
  // processor time since the command (classification takes well under 1 ms).
  // False when that is not seen in time.
  bool start_search(const std::vector<int>& scan) {
    robot.write_scan(scan);
    const long t0 = cpu_ticks(proc.pid());
    robot.write_command(4);
    const long hz = sysconf(_SC_CLK_TCK);
    const auto end = std::chrono::steady_clock::now() + search_timeout;
    while (std::chrono::steady_clock::now() < end) {
      const long t = cpu_ticks(proc.pid());
      if (t < 0) return false;
      if (t - t0 >= 3 * hz / 10 && (vm < 0 || nice_of(vm) == 19)) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  // The answer in the data file solves c (response 3).
  void expect_solving_answer(cube c) {
    std::optional<std::vector<robot_move>> moves = parse_moves(robot.read_data());
    ASSERT_TRUE(moves.has_value());
    apply_moves(c, *moves);
    EXPECT_TRUE(c.is_solved());
  }
};

// Whatever ends the solver while the controller's process runs at priority
// 19 (a signal, error() on a file fault, a failed internal check) puts it
// back to 0 first. The solver with a failing check is a test build whose
// search fails its check after some thousand steps. Here the test builds
// record their priority calls, so the restore is seen by anyone; only root
// may restore a priority, so only as root is the controller's process seen
// back at 0 too (and the controller's own solver, which records nothing,
// checked at all).
TEST_F(SolverFaultTest, DyingSolverRestoresTheControllersPriority) {
  const bool native = std::getenv("KQ7_SOLVER_CMD") == nullptr;
  const bool root = geteuid() == 0;
  if (!native && !root)
    GTEST_SKIP() << "not root: priority 0 cannot be restored from 19, and the controller's solver records nothing";
  struct row {
    const char* name;
    const char* binary;
    bool before_search;                      // the fault comes before the command
    std::function<void()> fault;  // none: the binary fails by itself
    int status;       // exit status, 128 + signal for a signal
    const char* err;  // regular expression for the error output
  };
  auto sig = [this](int s) { return [this, s] { kill(proc.pid(), s); }; };
  // Nothing of the solver's own; the emulator that runs the controller's
  // build reports a signal that dumps core in a line of its own.
  const char* core_dump_note = "^(qemu: uncaught target signal [0-9]+ .*\n)?$";
  auto dir_in_place_of = [this](const char* name) {
    return [this, name] {
      fs::remove(dir / name);
      fs::create_directory(dir / name);
    };
  };
  const row rows[] = {
      {"SIGTERM", nullptr, false, sig(SIGTERM), 128 + SIGTERM, "^$"},
      {"SIGINT", nullptr, false, sig(SIGINT), 128 + SIGINT, "^$"},
      {"SIGHUP", nullptr, false, sig(SIGHUP), 128 + SIGHUP, "^$"},
      {"SIGQUIT", nullptr, false, sig(SIGQUIT), 128 + SIGQUIT, core_dump_note},
      {"SIGABRT", nullptr, false, sig(SIGABRT), 128 + SIGABRT, core_dump_note},
      {"SIGSEGV", nullptr, false, sig(SIGSEGV), 128 + SIGSEGV, ""},
      {"data file removed before the command", nullptr, true,
       [this] { fs::remove(robot.dat_path()); }, 1,
       "^ERROR: read_rgb_colors: unable to open file\n$"},
      {"answer cannot be written", nullptr, false, dir_in_place_of(dat_fname), 1,
       "^ERROR: write_moves: unable to open file\n$"},
      {"response cannot be written", nullptr, false, dir_in_place_of(cmd_fname), 1,
       "^ERROR: tx_rsp: unable to open file\n$"},
      {"failed check", KQ7SOLVER_FAILING_CHECK, false, nullptr, 128 + SIGABRT,
       "Assertion `steps < 20000' failed"},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.name);
    // A fresh controller's process for each row, at priority 0: only root
    // could put a lowered one back.
    start_vm();
    ASSERT_EQ(nice_of(vm), 0);
    fs::remove_all(robot.cmd_path());
    fs::remove_all(robot.dat_path());
    fs::remove(dir / priority_calls_fname);
    const char* binary = c.binary ? c.binary : native ? KQ7SOLVER_RECORDING : nullptr;
    proc.start(true, true, binary);
    ASSERT_EQ(exchange(2), 1);
    if (c.before_search || !c.fault) {
      robot.write_scan(random_scan(1));
      if (c.fault) c.fault();
      robot.write_command(4);
    } else {
      ASSERT_TRUE(start_search(random_scan(1))) << "the search was never seen running";
      c.fault();
    }
    EXPECT_EQ(proc.wait_exit(search_timeout), c.status);
    if (binary) {
      const std::string v = std::to_string(vm);
      EXPECT_EQ(dir.read(priority_calls_fname), v + " 19\n" + v + " 0\n");
    }
    if (root) {
      EXPECT_EQ(nice_of(vm), 0);
    }
    EXPECT_NE(robot.read_command().value_or(4) % 2, 1) << "no response after a fatal fault";
    const std::string err = dir.read("err.txt").value_or("");
    EXPECT_TRUE(testing::internal::RE::PartialMatch(err, c.err)) << err;
    proc.stop();
  }
}

// The data file removed, emptied or overwritten with garbage during the
// search: the solver answers what it read, and the new data file holds the
// whole answer.
TEST_F(SolverFaultTest, DataFileChangedDuringTheSearch) {
  struct row {
    const char* name;
    std::function<void()> change;
  };
  const row rows[] = {
      {"removed", [this] { fs::remove(robot.dat_path()); }},
      {"emptied", [this] { dir.write(dat_fname, ""); }},
      {"garbage", [this] {
         std::string text(5000, '7');
         text += " x\r\n\x01";  // appended, not concatenated: GCC 12 warns wrongly on that
         dir.write(dat_fname, text);
       }},
  };
  start_vm();
  proc.start(true);
  for (const row& c : rows) {
    SCOPED_TRACE(c.name);
    cube scanned;
    ASSERT_TRUE(start_search(random_scan(2, &scanned)));
    c.change();
    ASSERT_EQ(robot.wait_response(search_timeout), 3);
    expect_solving_answer(scanned);
  }
}

// Data files no robot would write, between the robot's two writes: empty,
// text, megabytes of digits (one long number, or many numbers: only the
// first 162 are read), binary bytes. Each gets its answer within the usual
// time.
TEST_F(SolverFaultTest, OddDataFilesAreAnswered) {
  std::string many_ones;
  for (int k = 0; k < 2'000'000; ++k) many_ones += "1 ";
  std::string binary(4096, '\0');
  std::mt19937 rng(3);
  for (char& ch : binary) ch = static_cast<char>(128 + rng() % 128);  // no digit, no white space
  struct row {
    const char* name;
    std::string data;
    const char* reason;  // the log line that names the refusal
  };
  const row rows[] = {
      {"empty", "", "Scan incomplete: 0 of 162 numbers"},
      {"text", "the scan\r\n", "Scan incomplete: 0 of 162 numbers"},
      {"one long number", std::string(8'000'000, '9'), "Scan incomplete: 1 of 162 numbers"},
      {"one long number then a scan", std::string(8'000'000, '3') + "\r" + data_text(random_scan(3)),
       "Scan out of range: facelet 0"},
      {"megabytes of numbers", many_ones, "Scan ambiguous: centres 0 and 1 read alike"},
      {"binary", binary, "Scan incomplete: 0 of 162 numbers"},
  };
  proc.start(true);
  for (const row& c : rows) {
    SCOPED_TRACE(c.name);
    dir.write(dat_fname, c.data);
    EXPECT_EQ(exchange(4), 7);
    expect_complete_answer(7);
    const std::string out = dir.read("out.txt").value_or("");
    const std::size_t at = out.rfind(c.reason);
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(out.find("Scan error?", at), out.size() - std::string("Scan error?\n").size());
  }
}

// A data file that is a FIFO with no writer, a FIFO whose writer never
// writes, or a directory: nothing can be read and no answer can be stored,
// so the solver ends with the write error of the dump, within 5 s of waiting
// for the FIFO's writer.
TEST_F(SolverFaultTest, UnusableDataFileEndsInBoundedTime) {
  struct row {
    const char* name;
    int kind;  // 0 FIFO, 1 FIFO held open by a silent writer, 2 directory
  };
  const row rows[] = {{"FIFO", 0}, {"FIFO with a silent writer", 1}, {"directory", 2}};
  for (const row& c : rows) {
    SCOPED_TRACE(c.name);
    fs::remove_all(robot.dat_path());
    fs::remove_all(robot.cmd_path());
    proc.start(true);
    ASSERT_EQ(exchange(2), 1);
    int writer = -1;
    if (c.kind == 2) {
      fs::create_directory(robot.dat_path());
    } else {
      ASSERT_EQ(mkfifo(robot.dat_path().c_str(), 0600), 0);
    }
    const auto t0 = std::chrono::steady_clock::now();
    robot.write_command(4);
    if (c.kind == 1) {
      // A writer that never writes, once the solver has the FIFO open.
      while (writer < 0 && std::chrono::steady_clock::now() - t0 < 10s) {
        writer = open(robot.dat_path().c_str(), O_WRONLY | O_NONBLOCK);
        if (writer < 0) std::this_thread::sleep_for(2ms);
      }
      ASSERT_GE(writer, 0) << "the solver never opened the FIFO";
    }
    EXPECT_EQ(proc.wait_exit(15s), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 10s);
    EXPECT_EQ(dir.read("err.txt"), "ERROR: write_cube: unable to open file\n");
    EXPECT_EQ(robot.read_command(), 4);
    if (writer >= 0) close(writer);
    proc.stop();
  }
}

// A data file that is a FIFO is read until its writer closes it, the 162nd
// number has come, or 5 s have passed: a scan written in pieces, with pauses
// and a cut inside a number, is read whole (the solved cube: 3 and no
// moves; a cut scan would be 7), a whole scan is answered at once even while
// its writer holds the FIFO open, and a part scan held open is answered 7
// after the 5 s.
TEST_F(SolverFaultTest, DataFileFifoIsReadUntilItsWriterCloses) {
  const std::string scan = data_text(scan_numbers_of(cube(), sensor_model{}, sim_fault::none));
  std::size_t hundred = 0;  // the end of the 100th number
  for (int k = 0; k < 100; ++k) hundred = scan.find('\r', hundred) + 1;
  struct row {
    const char* name;
    std::vector<std::size_t> cuts;  // byte offsets where the writer pauses
    std::size_t end;                // bytes written in all
    bool keep_open;                 // the writer closes only after the answer
    int rsp;
  };
  std::vector<std::size_t> tenths;
  for (std::size_t at = scan.size() / 10; at < scan.size(); at += scan.size() / 10) tenths.push_back(at);
  const row rows[] = {{"two pieces, cut inside a number", {scan.find('\r', 300) - 1}, scan.size(), false, 3},
                      {"ten pieces", tenths, scan.size(), false, 3},
                      {"whole, writer keeps it open", {}, scan.size(), true, 3},
                      {"100 numbers, writer keeps it open", {}, hundred, true, 7}};
  // A write after the solver has stopped reading fails with EPIPE instead.
  signal(SIGPIPE, SIG_IGN);
  proc.set_ps("exit 0");
  proc.start(true);
  for (const row& c : rows) {
    SCOPED_TRACE(c.name);
    // The solver's 5 s start when it opens the data file: after the last
    // attempt that found it not yet open, before the open is seen.
    auto not_yet_open = std::chrono::steady_clock::now();
    const int fd = solve_through_fifo("4\r", &not_yet_open);
    ASSERT_GE(fd, 0) << "the solver never opened the data file";
    const auto t0 = std::chrono::steady_clock::now();
    std::size_t from = 0;
    for (std::size_t to : c.cuts) {
      EXPECT_EQ(write(fd, scan.data() + from, to - from), static_cast<ssize_t>(to - from)) << "read no further";
      from = to;
      std::this_thread::sleep_for(200ms);
    }
    EXPECT_EQ(write(fd, scan.data() + from, c.end - from), static_cast<ssize_t>(c.end - from)) << "read no further";
    if (!c.keep_open) close(fd);
    EXPECT_EQ(robot.wait_response(response_timeout), c.rsp);
    const auto answered = std::chrono::steady_clock::now();
    if (c.rsp == 3) EXPECT_EQ(dir.read(dat_fname), "0\r");
    else expect_complete_answer(c.rsp);
    if (c.keep_open) {
      // The 162nd number ends the reading; short of it, only the 5 s do (its
      // wait is counted in whole milliseconds, so it may end up to 1 ms
      // short of them).
      if (c.rsp == 3) EXPECT_LT(answered - t0, 4s);
      else EXPECT_GE(answered - not_yet_open, 5s - 1ms);
      close(fd);
    }
  }
}

// A command file that is a FIFO is no command, and the poll does not wait
// on it: once it is replaced by a plain file, the next command is served.
TEST_F(SolverFaultTest, CommandFileFifoDoesNotBlockThePoll) {
  proc.set_ps("exit 0");
  ASSERT_EQ(mkfifo(robot.cmd_path().c_str(), 0600), 0);
  proc.start(true);
  std::this_thread::sleep_for(1500ms);  // the start-up pause and a few polls
  ASSERT_TRUE(proc.running());
  fs::remove(robot.cmd_path());
  EXPECT_EQ(exchange(2), 1);
}

// A ps that fails or prints nothing useful: the solver starts and serves,
// with no "PID" line.
TEST_F(SolverFaultTest, UselessPsListing) {
  struct row {
    const char* name;
    std::string body;  // the script; nullptr-like empty: ps is a directory
  };
  std::string long_line = "printf '%s ./lms2012\\n' '";
  long_line += std::string(3000, '7') + "'";
  const row rows[] = {
      {"fails", "echo 'ps: no /proc' >&2; exit 1"},
      {"prints nothing", "exit 0"},
      {"header only", "echo '  PID USER       VSZ STAT COMMAND'"},
      {"binary", "head -c 3000 /dev/urandom"},
      {"line longer than the buffer", long_line},
      {"pid 0 and a negative pid", "echo '    0 root 1 S ./lms2012'; echo '   -5 root 1 S ./lms2012'"},
      {"pid beyond int", "echo ' 99999999999 root 1 S ./lms2012'"},
      {"killed by a signal", "echo ' 4101 root 1 S ./lms2012'; kill -9 $$"},
      {"not executable", ""},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.name);
    if (c.body.empty()) {
      fs::create_directories(dir / "bin");
      dir.write("bin/ps", "#!/bin/sh\necho ' 4101 root 1 S ./lms2012'\n");
      fs::permissions(dir / "bin/ps", fs::perms::owner_read);
    } else {
      proc.set_ps(c.body);
    }
    proc.start(true);
    EXPECT_EQ(exchange(2), 1);
    EXPECT_EQ(exchange(8), 9);
    EXPECT_EQ(proc.wait_exit(), 1);
    const std::string out = dir.read("out.txt").value_or("");
    if (std::string(c.name) == "killed by a signal") {
      // What ps printed before it died still counts.
      EXPECT_EQ(out, std::string(banner) + "PID 4101\n");
    } else {
      EXPECT_EQ(out, banner);
    }
    fs::remove(robot.cmd_path());
  }
}

// Logs that cannot be created at start-up: the solver serves on, the stream
// whose log failed stays where it was inherited, and a warning names the
// file on standard error, so a fatal error is never lost with the log.
TEST_F(SolverFaultTest, LogsThatCannotBeCreated) {
  struct row {
    const char* name;
    bool out_fails;
    bool err_fails;
  };
  const row rows[] = {{"output log", true, false}, {"error log", false, true}, {"both", true, true}};
  proc.set_ps("exit 0");
  for (const row& c : rows) {
    SCOPED_TRACE(c.name);
    for (const char* f : {out_log_fname, err_log_fname}) fs::remove_all(dir / f);
    if (c.out_fails) fs::create_directory(dir / out_log_fname);
    if (c.err_fails) fs::create_directory(dir / err_log_fname);
    proc.start(false);
    EXPECT_EQ(exchange(2), 1);
    EXPECT_EQ(exchange(-4), 9);
    EXPECT_EQ(proc.wait_exit(), 1);
    const std::string inherited_out = dir.read("out.txt").value_or("");
    const std::string inherited_err = dir.read("err.txt").value_or("");
    const std::string out = c.out_fails ? inherited_out : dir.read(out_log_fname).value_or("");
    const std::string err = c.err_fails ? inherited_err : dir.read(err_log_fname).value_or("");
    EXPECT_EQ(out, banner);
    std::string warnings;
    if (c.err_fails) {
      warnings += "WARNING: cannot create kq7_err.rtf (Is a directory): standard error stays as inherited\n";
    }
    if (c.out_fails) {
      warnings += "WARNING: cannot create kq7_out.rtf (Is a directory): standard output stays as inherited\n";
    }
    EXPECT_EQ(err, warnings + "ERROR: unrecognised command\n");
    if (!c.out_fails) {
      EXPECT_EQ(inherited_out, "");
    }
    if (!c.err_fails) {
      EXPECT_EQ(inherited_err, "");
    }
    fs::remove(robot.cmd_path());
  }
}

}  // namespace
