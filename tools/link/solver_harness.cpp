/*
 * Forks one solver child and a set of dummy processes, and reads process figures from /proc. Both
 * start calls build a word list for launch, which forks; solver_ then holds the child's id until
 * running, wait_exit or stop reaps it and sets it back to -1. Those three return at once when
 * solver_ is not positive, so they can follow one another in any order. Dummies stay in dummies_
 * until the destructor.
 */
#include "link/solver_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "link/file_text.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<std::string> solver_command(const std::string& built) {
  std::vector<std::string> words;
  if (const char* cmd = std::getenv("KQ7_SOLVER_CMD")) {
    std::istringstream in(cmd);
    for (std::string w; in >> w;) words.push_back(w);
  }
  // A variable that is unset or holds only spaces ends here; built stays one word even if its path
  // has spaces.
  if (words.empty()) words.push_back(built);
  return words;
}

int count_from_env(const char* name, int fallback) {
  const char* v = std::getenv(name);
  // "0", "-3" and "abc" give the fallback, "12x" gives 12.
  return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

std::string proc_stat_field(pid_t pid, int k) {
  const std::string stat = read_file_if_any("/proc/" + std::to_string(pid) + "/stat").value_or("");
  // The last ')' is taken because the name may itself contain parentheses.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return "";
  // The name (field 2) may hold spaces: count the fields after its ')'.
  std::istringstream rest(stat.substr(close + 2));
  std::string field;
  // The first word read is field 3, so k = 19 reads 17 words.
  for (int i = 3; i <= k; ++i)
    if (!(rest >> field)) return "";
  return field;
}

// For a process that is gone the field is empty and std::stoi throws, where cpu_ticks returns -1.
int nice_of(pid_t pid) { return std::stoi(proc_stat_field(pid, 19)); }

long cpu_ticks(pid_t pid) {
  const std::string user = proc_stat_field(pid, 14), system = proc_stat_field(pid, 15);
  if (user.empty() || system.empty()) return -1;
  return std::stol(user) + std::stol(system);
}

std::string ps_listing_of(const std::vector<pid_t>& pids) {
  std::string body = "exec busybox ps -o pid,user,vsz,stat,args | awk 'NR==1";
  // Pids 12 and 34 give the filter NR==1 || $1==12 || $1==34.
  for (pid_t p : pids) body += " || $1==" + std::to_string(p);
  return body + "'";
}

solver_harness::solver_harness(fs::path dir, std::vector<std::string> command)
    : dir_(std::move(dir)), command_(std::move(command)) {}

solver_harness::~solver_harness() {
  stop();
  for (pid_t p : dummies_) {
    kill(p, SIGKILL);
    waitpid(p, nullptr, 0);
  }
}

void solver_harness::set_ps(const std::string& body) {
  fs::create_directories(dir_ / "bin");
  std::ofstream(dir_ / "bin/ps", std::ios::binary | std::ios::trunc) << "#!/bin/sh\n" << body << "\n";
  // The temporary stream has closed the script by now; without the execute bit a PATH search would
  // not run it.
  fs::permissions(dir_ / "bin/ps", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

pid_t solver_harness::start_dummy(const std::string& argv0) {
  if (!fs::exists(dir_ / "lms2012")) fs::copy_file("/bin/sleep", dir_ / "lms2012");
  const pid_t p = fork();
  if (p == 0) {
    if (chdir(dir_.c_str()) != 0) _exit(127);
    execl(argv0.c_str(), argv0.c_str(), "600", static_cast<char*>(nullptr));
    // _exit keeps the forked child from running the parent's exit handlers or flushing its copied
    // buffers.
    _exit(127);
  }
  dummies_.push_back(p);
  // Wait until the exec has happened, so ps lists the new name.
  for (int i = 0; i < 500; ++i) {
    std::ifstream cmd("/proc/" + std::to_string(p) + "/cmdline");
    std::string first;
    // Arguments in cmdline end in a null byte, so this reads argv[0] alone. After 500 tries, about
    // a second, the id is returned regardless.
    std::getline(cmd, first, '\0');
    if (first == argv0) break;
    std::this_thread::sleep_for(2ms);
  }
  return p;
}

void solver_harness::start(bool with_argument, bool ps_on_path, const char* binary) {
  std::vector<std::string> words = binary ? std::vector<std::string>{binary} : command_;
  if (with_argument) words.push_back("-");
  launch(words, ps_on_path, binary != nullptr);
}

void solver_harness::start_with(const std::vector<std::string>& args) {
  std::vector<std::string> words = command_;
  words.insert(words.end(), args.begin(), args.end());
  launch(words, true, false);
}

void solver_harness::launch(std::vector<std::string> words, bool ps_on_path, bool by_path) {
  std::string path = (dir_ / "bin").string();
  if (ps_on_path) {
    const char* inherited = std::getenv("PATH");
    path += ':';
    path += inherited ? inherited : "/usr/bin:/bin";
  }
  std::vector<char*> argv;
  // argv points into the strings of words, which must stay unchanged until the exec.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  solver_ = fork();
  if (solver_ == 0) {
    if (chdir(dir_.c_str()) != 0) _exit(127);
    const int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0) _exit(127);
    dup2(out, 1);
    dup2(err, 2);
    close(out);
    close(err);
    // Set in the child only, and before execvp, which searches this new PATH.
    setenv("PATH", path.c_str(), 1);
    // A test build is run by its path; the command's first word (the solver
    // or the emulator) is looked up on PATH.
    if (by_path) execv(argv[0], argv.data());
    else execvp(argv[0], argv.data());
    _exit(127);
  }
}

bool solver_harness::running() {
  if (solver_ <= 0) return false;
  if (waitpid(solver_, nullptr, WNOHANG) == 0) return true;
  // The exit status is dropped here, so a later wait_exit returns none.
  solver_ = -1;
  return false;
}

std::optional<int> solver_harness::wait_exit(std::chrono::milliseconds timeout) {
  if (solver_ <= 0) return std::nullopt;
  const auto end = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (std::chrono::steady_clock::now() < end) {
    if (waitpid(solver_, &status, WNOHANG) == solver_) {
      solver_ = -1;
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      // SIGKILL, signal 9, gives 137.
      return 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(10ms);
  }
  // solver_ is kept, so the caller can wait again or stop it.
  return std::nullopt;
}

void solver_harness::stop() {
  if (solver_ <= 0) return;
  kill(solver_, SIGKILL);
  waitpid(solver_, nullptr, 0);
  solver_ = -1;
}
