// The real kq7solver binary, driven through its command and data files in a
// scratch directory, with a stand-in "ps" first on PATH and dummy processes
// started as ./lms2012. Every solver start costs the 1 s start-up pause, so
// each test runs one solver through a whole sequence of exchanges.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/host_link.h"
#include "robot_link.h"
#include "scratch_dir.h"
#include "solver_command.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr auto response_timeout = 15s;

const char banner[] = "Twistrobo\nSource $Revision: 6620 $\nSolve time 3000ms\n";

// A listing in the controller's five columns, from the real busybox ps.
const char busybox_listing[] = "exec busybox ps -o pid,user,vsz,stat,args";

// The nice value of a process, from /proc/<pid>/stat (field 19).
int nice_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream rest(stat.substr(stat.rfind(')') + 2));
  std::string field;
  for (int k = 3; k <= 19; ++k) rest >> field;  // fields 3.. after "pid (comm)"
  return std::stoi(field);
}

std::vector<int> test_scan() {
  std::vector<int> v(scan_numbers);
  for (int k = 0; k < scan_numbers; ++k) v[k] = 40 + (k * 37) % 200;
  return v;
}

std::string scan_text(const std::vector<int>& v) {
  std::string s;
  for (int x : v) s += std::to_string(x) + "\r";
  return s;
}

class SolverProcessTest : public ::testing::Test {
 protected:
  scratch_dir dir;
  robot_link robot{dir.path()};
  pid_t solver = -1;
  std::vector<pid_t> dummies;

  void TearDown() override {
    if (solver > 0) {
      kill(solver, SIGKILL);
      waitpid(solver, nullptr, 0);
    }
    for (pid_t p : dummies) {
      kill(p, SIGKILL);
      waitpid(p, nullptr, 0);
    }
  }

  // The "ps" that the solver finds first on PATH: a shell script body.
  void set_ps(const std::string& body) {
    fs::create_directories(dir / "bin");
    dir.write("bin/ps", "#!/bin/sh\n" + body + "\n");
    fs::permissions(dir / "bin/ps", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  }

  // Starts a copy of sleep, named lms2012, from the scratch directory as
  // argv0 (exec'd by that path, so the listing shows it).
  pid_t start_dummy(const std::string& argv0) {
    if (!fs::exists(dir / "lms2012")) fs::copy_file("/bin/sleep", dir / "lms2012");
    pid_t p = fork();
    if (p == 0) {
      if (chdir(dir.path().c_str()) != 0) _exit(127);
      execl(argv0.c_str(), argv0.c_str(), "600", static_cast<char*>(nullptr));
      _exit(127);
    }
    dummies.push_back(p);
    // Wait until the exec has happened, so ps lists the new name.
    for (int i = 0; i < 500; ++i) {
      std::ifstream cmd("/proc/" + std::to_string(p) + "/cmdline");
      std::string first;
      std::getline(cmd, first, '\0');
      if (first == argv0) break;
      std::this_thread::sleep_for(2ms);
    }
    return p;
  }

  // Starts the solver in the scratch directory with standard output and
  // error in out.txt and err.txt, and bin/ first on PATH.
  void start_solver(bool with_argument, bool ps_on_path = true) {
    std::string path = (dir / "bin").string();
    if (ps_on_path) {
      const char* inherited = std::getenv("PATH");
      path += ':';
      path += inherited ? inherited : "/usr/bin:/bin";
    }
    solver = fork();
    if (solver == 0) {
      if (chdir(dir.path().c_str()) != 0) _exit(127);
      int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      dup2(err, 2);
      setenv("PATH", path.c_str(), 1);
      if (with_argument) exec_solver({"-"});
      exec_solver({});
    }
  }

  bool solver_running() { return waitpid(solver, nullptr, WNOHANG) == 0; }

  // The solver's exit status; none when it still runs after the timeout.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout = 15s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
      pid_t r = waitpid(solver, &status, WNOHANG);
      if (r == solver) {
        solver = -1;
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        return 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
  }

  std::optional<int> exchange(int cmd) { return robot.exchange(cmd, response_timeout); }

  // Writes a command and returns the write end of a FIFO put in place of the
  // data file, once the solver has opened it for reading: from then on the
  // solver is inside the solve request and waits for the scan. The FIFO's
  // name is removed, so the solver's answer goes to a plain new file.
  int solve_through_fifo(const std::string& command) {
    const fs::path fifo = robot.dat_path();
    fs::remove(fifo);
    if (mkfifo(fifo.c_str(), 0600) != 0) return -1;
    dir.write(cmd_fname, command);
    const auto end = std::chrono::steady_clock::now() + response_timeout;
    int fd = -1;
    while (fd < 0 && std::chrono::steady_clock::now() < end) {
      fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // fails until a reader has it open
      if (fd < 0) std::this_thread::sleep_for(2ms);
    }
    fs::remove(fifo);
    return fd;
  }

  static void feed(int fd, const std::string& text) {
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
  }

  // The data file after a solve response is a whole move list (3, 5) or a
  // whole scan-error dump (7); without a response, either.
  void expect_complete_answer(std::optional<int> rsp = std::nullopt) {
    std::vector<long long> data = robot.read_data();
    const bool dump = parse_dump(data).has_value();
    const bool moves = parse_moves(data).has_value();
    if (!rsp) EXPECT_TRUE(dump || moves) << data.size() << " numbers";
    else if (*rsp == 7) EXPECT_TRUE(dump) << data.size() << " numbers";
    else EXPECT_TRUE(moves) << data.size() << " numbers";
  }
};

bool is_solve_response(std::optional<int> r) { return r && (*r == 3 || *r == 5 || *r == 7); }

// One solver started with an argument: output stays on the inherited streams,
// the virtual machine is found through busybox ps, and a sequence of pings,
// non-commands, solve requests and an unrecognised command is served.
TEST_F(SolverProcessTest, ServesTheCommandSequence) {
  // Two counting processes (each with a sixth field "600"); the one listed
  // later, the higher process number, wins. Decoys without "./" or with a
  // longer path do not count.
  const pid_t vm_a = start_dummy("./lms2012");
  const pid_t vm_b = start_dummy("./lms2012");
  const pid_t decoy_a = start_dummy("lms2012");
  const pid_t decoy_b = start_dummy((dir / "lms2012").string());
  const pid_t vm = std::max(vm_a, vm_b);
  // Only this test's processes and the header, so other runs' dummies on the
  // same machine cannot interfere.
  set_ps(std::string(busybox_listing) + " | awk 'NR==1 || $1==" + std::to_string(vm_a) + " || $1==" +
         std::to_string(vm_b) + " || $1==" + std::to_string(decoy_a) + " || $1==" +
         std::to_string(decoy_b) + "'");
  // A mark the solver never sets (not 0, not 19), reachable without privilege.
  const int mark = std::max(7, nice_of(getpid()) + 1);
  if (mark >= 19) GTEST_SKIP() << "the test runs at nice " << nice_of(getpid());
  const int decoy_nice = nice_of(decoy_a);
  ASSERT_EQ(setpriority(PRIO_PROCESS, vm, mark), 0);
  const std::string old_data = "data the ping must not touch\r";
  dir.write(dat_fname, old_data);
  const auto old_time = fs::last_write_time(robot.dat_path());
  start_solver(true);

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
    ASSERT_TRUE(solver_running()) << c.name;
    EXPECT_EQ(dir.read(cmd_fname), c.content ? std::optional<std::string>(c.content) : std::nullopt) << c.name;
  }

  // "4xyz" is command 4. While the solver waits for the scan, the virtual
  // machine runs at priority 19; after the response, at 0.
  const std::vector<int> scan = test_scan();
  int fd = solve_through_fifo("4xyz\r");
  ASSERT_GE(fd, 0) << "the solver never opened the data file";
  EXPECT_EQ(nice_of(vm), 19);
  EXPECT_EQ(nice_of(decoy_a), decoy_nice);
  feed(fd, scan_text(scan));
  const std::optional<int> rsp4 = robot.wait_response(response_timeout);
  ASSERT_TRUE(is_solve_response(rsp4));
  expect_complete_answer(rsp4);
  const std::optional<std::string> answer4 = dir.read(dat_fname);
  const int nice_after_solve = nice_of(vm);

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
  const int nice_after_second_solve = nice_of(vm);

  // 0 is no command the solver knows: response 9, then it ends.
  dir.write(dat_fname, old_data);
  EXPECT_EQ(exchange(0), 9);
  EXPECT_EQ(wait_exit(), 1);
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
// everything; the lookup takes the last counting line of a fixture listing.
TEST_F(SolverProcessTest, RedirectsLogsWithoutArgument) {
  set_ps(
      "cat <<'EOF'\n"
      "  PID USER       VSZ STAT COMMAND\n"
      "    1 root      1512 S    init\n"
      " 4101 root      2764 S    ./lms2012\n"
      " 4102 root      2764 S    ./lms2012 /home/root/prjs/solve.rbf\n"
      " 4103 root       59m S    ./lms2012\n"
      " 4104 root      2764 S    lms2012\n"
      " 4105 root      2764 S    /home/root/lms2012/./lms2012\n"
      "EOF");
  dir.write(out_log_fname, "stale output log of an earlier run, longer than the new one\n");
  start_solver(false);
  EXPECT_EQ(exchange(2), 1);
  EXPECT_EQ(exchange(-2), 9);
  EXPECT_EQ(wait_exit(), 1);
  EXPECT_EQ(dir.read(out_log_fname), std::string(banner) + "PID 4102\n");
  EXPECT_EQ(dir.read(err_log_fname), "ERROR: unrecognised command\n");
  EXPECT_EQ(dir.read("out.txt"), "");
  EXPECT_EQ(dir.read("err.txt"), "");
}

// No ps at all: no PID line, everything else as usual.
TEST_F(SolverProcessTest, RunsWithoutPs) {
  start_solver(true, false);
  EXPECT_EQ(exchange(8), 9);
  EXPECT_EQ(wait_exit(), 1);
  EXPECT_EQ(dir.read("out.txt"), banner);
  EXPECT_NE(dir.read("err.txt")->find("ERROR: unrecognised command\n"), std::string::npos);
}

// A solve request with no data file ends the solver; no response is written.
TEST_F(SolverProcessTest, MissingDataFileEndsWithoutResponse) {
  set_ps("echo '  PID USER       VSZ STAT COMMAND'");
  start_solver(true);
  dir.write(cmd_fname, "4\r");
  EXPECT_EQ(wait_exit(), 1);
  EXPECT_EQ(dir.read("err.txt"), "ERROR: read_rgb_colors: unable to open file\n");
  EXPECT_EQ(dir.read(cmd_fname), "4\r");
  EXPECT_FALSE(fs::exists(robot.dat_path()));
}

// An answer that cannot be stored (full device) ends the solver; no
// response follows.
TEST_F(SolverProcessTest, FailedAnswerWriteEndsWithoutResponse) {
  set_ps("echo '  PID USER       VSZ STAT COMMAND'");
  fs::create_symlink("/dev/full", robot.dat_path());
  start_solver(true);
  dir.write(cmd_fname, "6\r");
  EXPECT_EQ(wait_exit(), 1);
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
  set_ps("echo '  PID USER       VSZ STAT COMMAND'");
  for (const row& c : rows) {
    fs::remove_all(robot.cmd_path());
    start_solver(true);
    int fd = solve_through_fifo("4\r");
    ASSERT_GE(fd, 0) << "the solver never opened the data file";
    fs::remove(robot.cmd_path());
    if (c.full) fs::create_symlink("/dev/full", robot.cmd_path());
    else fs::create_directory(robot.cmd_path());
    feed(fd, scan_text(test_scan()));
    EXPECT_EQ(wait_exit(), 1) << c.msg;
    EXPECT_EQ(dir.read("err.txt"), c.msg);
    expect_complete_answer();  // the data file was complete before the response failed
  }
}

}  // namespace
