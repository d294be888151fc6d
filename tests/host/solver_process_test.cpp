// The real kq7solver binary, driven through its command and data files in a
// scratch directory, with a stand-in "ps" first on PATH and dummy processes
// started as ./lms2012. Every solver start costs the 1 s start-up pause, so
// each test runs one solver through a whole sequence of exchanges.
#include "solver_process.h"

namespace {

// One solver started with an argument: output stays on the inherited streams,
// the virtual machine is found through busybox ps, and a sequence of pings,
// non-commands, solve requests and an unrecognised command is served.
TEST_F(SolverProcessTest, ServesTheCommandSequence) {
  // Two counting processes (each with a sixth field "600"); the one listed
  // later, the higher process number, wins. Decoys without "./" or with a
  // longer path do not count.
  const pid_t vm_a = proc.start_dummy("./lms2012");
  const pid_t vm_b = proc.start_dummy("./lms2012");
  const pid_t decoy_a = proc.start_dummy("lms2012");
  const pid_t decoy_b = proc.start_dummy((dir / "lms2012").string());
  const pid_t vm = std::max(vm_a, vm_b);
  // Only this test's processes and the header, so other runs' dummies on the
  // same machine cannot interfere.
  proc.set_ps(ps_listing_of({vm_a, vm_b, decoy_a, decoy_b}));
  // A mark the solver never sets (not 0, not 19), reachable without privilege.
  const int mark = std::max(7, nice_of(getpid()) + 1);
  if (mark >= 19) GTEST_SKIP() << "the test runs at nice " << nice_of(getpid());
  const int decoy_nice = nice_of(decoy_a);
  ASSERT_EQ(setpriority(PRIO_PROCESS, vm, mark), 0);
  const std::string old_data = "data the ping must not touch\r";
  dir.write(dat_fname, old_data);
  const auto old_time = fs::last_write_time(robot.dat_path());
  proc.start(true);

  EXPECT_EQ(exchange(2), 1);
  EXPECT_EQ(dir.read(dat_fname), old_data);
  EXPECT_EQ(fs::last_write_time(robot.dat_path()), old_time);
  EXPECT_EQ(nice_of(vm), mark);

  // Non-commands leave the solver idle and the command file as it is.
  struct idle_case {
    const char* name;
    const char* content;  // nullptr: no command file
  };
  const idle_case idle[] = {{"missing", nullptr}, {"empty", ""},
                            {"odd", "3\r"},        {"text", "ping\r"},
                            {"int overflow", "4294967298\r"}, {"sign only", "-\r"}};
  for (const idle_case& c : idle) {
    fs::remove(robot.cmd_path());
    if (c.content) dir.write(cmd_fname, c.content);
    std::this_thread::sleep_for(300ms);  // three polls
    ASSERT_TRUE(proc.running()) << c.name;
    EXPECT_EQ(dir.read(cmd_fname), c.content ? std::optional<std::string>(c.content) : std::nullopt) << c.name;
  }

  // "4xyz" is command 4. While the solver waits for the scan, the virtual
  // machine runs at priority 19; after the response, at 0.
  const std::vector<int> scan = test_scan();
  int fd = solve_through_fifo("4xyz\r");
  ASSERT_GE(fd, 0) << "the solver never opened the data file";
  EXPECT_EQ(nice_of(vm), 19);
  EXPECT_EQ(nice_of(decoy_a), decoy_nice);
  feed(fd, data_text(scan));
  const std::optional<int> rsp4 = robot.wait_response(response_timeout);
  ASSERT_TRUE(is_solve_response(rsp4));
  expect_complete_answer(rsp4);
  const std::optional<std::string> answer4 = dir.read(dat_fname);
  // The priority is set back right after the response is written: under a
  // loaded machine (the emulator) the response can be read first.
  auto nice_once_restored = [&] {
    if (geteuid() != 0) return nice_of(vm);  // no privilege: it stays 19
    for (int i = 0; i < 100 && nice_of(vm) == 19; ++i) std::this_thread::sleep_for(10ms);
    return nice_of(vm);
  };
  const int nice_after_solve = nice_once_restored();

  // A ping between two solves touches neither the data file nor the priority.
  // Without privilege the solver could not restore 0, and the mark cannot be
  // set back either: the ping must then leave 19 alone.
  setpriority(PRIO_PROCESS, vm, mark);
  const int nice_before_ping = nice_of(vm);
  const auto answer_time = fs::last_write_time(robot.dat_path());
  EXPECT_EQ(exchange(2), 1);
  EXPECT_EQ(dir.read(dat_fname), answer4);
  EXPECT_EQ(fs::last_write_time(robot.dat_path()), answer_time);
  EXPECT_EQ(nice_of(vm), nice_before_ping);

  // Command 6 is served exactly like 4.
  robot.write_scan(scan);
  EXPECT_EQ(exchange(6), rsp4);
  EXPECT_EQ(dir.read(dat_fname), answer4);
  const int nice_after_second_solve = nice_once_restored();

  // 0 is no command the solver knows: response 9, then it ends.
  dir.write(dat_fname, old_data);
  EXPECT_EQ(exchange(0), 9);
  EXPECT_EQ(proc.wait_exit(), 1);
  EXPECT_EQ(dir.read(dat_fname), old_data);
  EXPECT_EQ(dir.read("err.txt"), "ERROR: unrecognised command\n");
  const std::string out = dir.read("out.txt").value_or("");
  EXPECT_EQ(out.rfind(std::string(banner) + "PID " + std::to_string(vm) + "\n", 0), 0u) << out;
  EXPECT_FALSE(fs::exists(dir / out_log_fname));
  EXPECT_FALSE(fs::exists(dir / err_log_fname));

  // Restoring priority 0 from 7 or 19 needs privilege.
  if (geteuid() != 0) GTEST_SKIP() << "not root: the restored priority 0 cannot be checked";
  EXPECT_EQ(nice_after_solve, 0);
  EXPECT_EQ(nice_after_second_solve, 0);  // 0, not the mark it had before
}

// Without arguments both logs are created (or truncated) and receive
// everything, the start-up lines at once; the lookup takes the last counting
// line of a fixture listing.
TEST_F(SolverProcessTest, RedirectsLogsWithoutArgument) {
  proc.set_ps(
      "cat <<'EOF'\n"
      "  PID USER       VSZ STAT COMMAND\n"
      "    1 root      1512 S    init\n"
      " 4101 root      2764 S    ./lms2012\n"
      " 4102 root      2764 S    ./lms2012 /home/root/prjs/solve.rbf\n"
      " 4103 root      123m S    ./lms2012\n"  // size scaled by busybox
      " 4104 root      2764 S    lms2012\n"
      " 4105 root      2764 S    /home/root/lms2012/./lms2012\n"
      "EOF");
  dir.write(out_log_fname, "stale output log of an earlier run, longer than the new one\n");
  proc.start(false);
  EXPECT_EQ(exchange(2), 1);
  // The start-up lines are in the log before any solve request.
  EXPECT_EQ(dir.read(out_log_fname), std::string(banner) + "PID 4103\n");
  EXPECT_EQ(exchange(-2), 9);
  EXPECT_EQ(proc.wait_exit(), 1);
  EXPECT_EQ(dir.read(out_log_fname), std::string(banner) + "PID 4103\n");
  EXPECT_EQ(dir.read(err_log_fname), "ERROR: unrecognised command\n");
  EXPECT_EQ(dir.read("out.txt"), "");
  EXPECT_EQ(dir.read("err.txt"), "");
}

// --version and --help print and exit at once: no pause, no log, no ps, no
// answer to a command waiting in the folder.
TEST_F(SolverProcessTest, InfoArgumentsPrintAndExit) {
  struct row {
    const char* arg;
    const char* out;  // regular expression for the whole output
  };
  const row rows[] = {
      {"--version", "^kq7solver [0-9]+\\.[0-9]+\\.[0-9]+-[^ \n]+\n$"},
      {"--help", "^kq7solver [0-9.]+-[^ ]+: the solver process.*kq7solver.sh start"},
  };
  proc.set_ps("touch ps_ran");
  for (const row& c : rows) {
    SCOPED_TRACE(c.arg);
    dir.write(cmd_fname, "2\r");
    proc.start_with({c.arg});
    EXPECT_EQ(proc.wait_exit(5s), 0);
    EXPECT_TRUE(testing::internal::RE::PartialMatch(dir.read("out.txt").value_or(""), c.out))
        << dir.read("out.txt").value_or("");
    EXPECT_EQ(dir.read("err.txt"), "");
    EXPECT_EQ(dir.read(cmd_fname), "2\r");
    EXPECT_FALSE(fs::exists(dir / "ps_ran"));
    EXPECT_FALSE(fs::exists(dir / out_log_fname));
    EXPECT_FALSE(fs::exists(dir / err_log_fname));
  }
}

// No ps at all: no PID line, everything else as usual.
TEST_F(SolverProcessTest, RunsWithoutPs) {
  proc.start(true, false);
  EXPECT_EQ(exchange(8), 9);
  EXPECT_EQ(proc.wait_exit(), 1);
  EXPECT_EQ(dir.read("out.txt"), banner);
  EXPECT_NE(dir.read("err.txt")->find("ERROR: unrecognised command\n"), std::string::npos);
}

// A solve request with no data file ends the solver; no response is written.
TEST_F(SolverProcessTest, MissingDataFileEndsWithoutResponse) {
  proc.set_ps("echo '  PID USER       VSZ STAT COMMAND'");
  proc.start(true);
  dir.write(cmd_fname, "4\r");
  EXPECT_EQ(proc.wait_exit(), 1);
  EXPECT_EQ(dir.read("err.txt"), "ERROR: read_rgb_colors: unable to open file\n");
  EXPECT_EQ(dir.read(cmd_fname), "4\r");
  EXPECT_FALSE(fs::exists(robot.dat_path()));
}

// An answer that cannot be stored (full device) ends the solver; no
// response follows.
TEST_F(SolverProcessTest, FailedAnswerWriteEndsWithoutResponse) {
  proc.set_ps("echo '  PID USER       VSZ STAT COMMAND'");
  fs::create_symlink("/dev/full", robot.dat_path());
  proc.start(true);
  dir.write(cmd_fname, "6\r");
  EXPECT_EQ(proc.wait_exit(), 1);
  EXPECT_TRUE(testing::internal::RE::PartialMatch(dir.read("err.txt").value_or(""),
                                                  "^ERROR: write_(cube|moves): unable to write file\n$"))
      << *dir.read("err.txt");
  EXPECT_EQ(dir.read(cmd_fname), "6\r");
}

// A response that cannot be written ends the solver with tx_rsp's message.
// The command file is swapped while the solver waits for the scan.
TEST_F(SolverProcessTest, FailedResponseIsFatal) {
  struct row {
    bool full;  // symlink to /dev/full; otherwise a directory
    const char* msg;
  };
  const row rows[] = {{false, "ERROR: tx_rsp: unable to open file\n"},
                      {true, "ERROR: tx_rsp: unable to write file\n"}};
  proc.set_ps("echo '  PID USER       VSZ STAT COMMAND'");
  for (const row& c : rows) {
    fs::remove_all(robot.cmd_path());
    proc.start(true);
    int fd = solve_through_fifo("4\r");
    ASSERT_GE(fd, 0) << "the solver never opened the data file";
    fs::remove(robot.cmd_path());
    if (c.full) fs::create_symlink("/dev/full", robot.cmd_path());
    else fs::create_directory(robot.cmd_path());
    feed(fd, data_text(test_scan()));
    EXPECT_EQ(proc.wait_exit(), 1) << c.msg;
    EXPECT_EQ(dir.read("err.txt"), c.msg);
    expect_complete_answer();  // the data file was complete before the response failed
  }
}

}  // namespace
