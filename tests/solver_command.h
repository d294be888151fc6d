#pragma once
// How the process tests start the solver: the binary of this build
// (KQ7SOLVER), or the command in the environment variable KQ7_SOLVER_CMD,
// words separated by spaces. With "qemu-arm -cpu arm926 build/arm/kq7solver"
// the host's tests drive the controller's binary through the emulator.
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> solver_command() {
  std::vector<std::string> words;
  if (const char* cmd = std::getenv("KQ7_SOLVER_CMD")) {
    std::istringstream in(cmd);
    for (std::string w; in >> w;) words.push_back(w);
  }
  if (words.empty()) words.push_back(KQ7SOLVER);
  return words;
}

// Replaces the calling (forked) process with the solver, given `args` after
// its own name; ends the child with status 127 when that fails.
[[noreturn]] inline void exec_solver(const std::vector<std::string>& args) {
  std::vector<std::string> words = solver_command();
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

// A test count that the environment variable `name` may lower or raise (the
// emulated controller build runs fewer of its slow cases).
inline int count_from_env(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}
