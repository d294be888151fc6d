#pragma once
// The real kq7solver binary in a scratch directory, driven through its
// command and data files, with a stand-in "ps" first on PATH and dummy
// processes started as ./lms2012: the fixture of the process-level tests.
// Every solver start costs the 1 s start-up pause.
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
#include <fstream>
#include <optional>
#include <sstream>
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
inline int nice_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream rest(stat.substr(stat.rfind(')') + 2));
  std::string field;
  for (int k = 3; k <= 19; ++k) rest >> field;  // fields 3.. after "pid (comm)"
  return std::stoi(field);
}

// Processor time a process has used so far (user and system), in clock
// ticks of /proc (fields 14 and 15 of /proc/<pid>/stat); -1 when it is gone.
inline long cpu_ticks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (stat.empty()) return -1;
  std::istringstream rest(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int k = 3; k <= 15; ++k) {
    rest >> field;
    if (k >= 14) ticks += std::stol(field);
  }
  return ticks;
}

inline std::vector<int> test_scan() {
  std::vector<int> v(scan_numbers);
  for (int k = 0; k < scan_numbers; ++k) v[k] = 40 + (k * 37) % 200;
  return v;
}

inline std::string scan_text(const std::vector<int>& v) {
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
  // binary: the solver to run (a test build of it for injected faults);
  // by default the solver under test (see solver_command.h).
  void start_solver(bool with_argument, bool ps_on_path = true, const char* binary = nullptr) {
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
      close(out);
      close(err);
      setenv("PATH", path.c_str(), 1);
      if (!binary) {
        if (with_argument) exec_solver({"-"});
        exec_solver({});
      }
      if (with_argument) execl(binary, binary, "-", static_cast<char*>(nullptr));
      else execl(binary, binary, static_cast<char*>(nullptr));
      _exit(127);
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

inline bool is_solve_response(std::optional<int> r) { return r && (*r == 3 || *r == 5 || *r == 7); }

}  // namespace
