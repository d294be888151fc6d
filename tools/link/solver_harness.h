#pragma once
// The real kq7solver started in a directory of its own, beside dummy
// controller processes (copies of sleep run as ./lms2012) and a stand-in
// "ps" in <dir>/bin, first on the solver's PATH: the one way the process
// tests and the request benchmark start, stop and watch the solver.
// Standard output and error go to <dir>/out.txt and <dir>/err.txt.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The command that starts the solver: the words of the environment variable
// KQ7_SOLVER_CMD (separated by spaces), or else `built` alone. With
// "qemu-arm -cpu arm926 build/arm/kq7solver" the host's tests drive the
// controller's binary through the emulator.
std::vector<std::string> solver_command(const std::string& built);

// A count that the environment variable `name` may lower or raise (the
// emulated controller build runs fewer of its slow cases).
int count_from_env(const char* name, int fallback);

// Field k (3 or more, numbered as in proc(5)) of /proc/<pid>/stat; empty
// when the process is gone.
std::string proc_stat_field(pid_t pid, int k);
// The nice value of a process (field 19).
int nice_of(pid_t pid);
// Processor time used so far, user and system (fields 14 and 15), in clock
// ticks of /proc; -1 when the process is gone.
long cpu_ticks(pid_t pid);

// A body for the stand-in ps: the real busybox ps in the controller's five
// columns, listing only its header and these processes, so that other runs'
// dummies on the same machine cannot interfere.
std::string ps_listing_of(const std::vector<pid_t>& pids);

class solver_harness {
 public:
  solver_harness(std::filesystem::path dir, std::vector<std::string> command);
  // Kills the solver and every dummy still running.
  ~solver_harness();
  solver_harness(const solver_harness&) = delete;
  solver_harness& operator=(const solver_harness&) = delete;

  // Writes <dir>/bin/ps, a shell script with this body.
  void set_ps(const std::string& body);

  // Starts a copy of sleep, named lms2012 in the directory, from there as
  // argv0, and returns once ps would list it by that name.
  pid_t start_dummy(const std::string& argv0 = "./lms2012");

  // Starts the solver in the directory, with "-" as its argument or none.
  // PATH is <dir>/bin, followed by the inherited PATH when ps_on_path.
  // binary: a program to run in place of the command (a test build).
  void start(bool with_argument = true, bool ps_on_path = true, const char* binary = nullptr);
  // Starts the solver with these arguments, ps on PATH.
  void start_with(const std::vector<std::string>& args);

  // The solver's process id; -1 when none is running or it has been reaped.
  pid_t pid() const { return solver_; }
  // False once the solver has ended (it is reaped then).
  bool running();
  // The exit status (128 + signal when killed); none when the solver still
  // runs after the timeout, or none was running.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout = std::chrono::seconds(15));
  // Kills the solver (SIGKILL) and reaps it.
  void stop();

 private:
  std::filesystem::path dir_;
  std::vector<std::string> command_;
  pid_t solver_ = -1;
  std::vector<pid_t> dummies_;

  void launch(std::vector<std::string> words, bool ps_on_path, bool by_path);
};
