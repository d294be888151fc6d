#pragma once
// The real kq7solver binary in a scratch directory, driven through its
// command and data files, with a stand-in "ps" first on PATH and dummy
// processes started as ./lms2012 (solver_harness): the fixture of the
// process-level tests. Every solver start costs the 1 s start-up pause.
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
#include "link/robot_link.h"
#include "scratch_dir.h"
#include "link/solver_harness.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr auto response_timeout = 15s;

const char banner[] = "Twistrobo\nSource $Revision: 6620 $\nSolve time 3000ms\n";

inline std::vector<int> test_scan() {
  std::vector<int> v(scan_numbers);
  for (int k = 0; k < scan_numbers; ++k) v[k] = 40 + (k * 37) % 200;
  return v;
}

class SolverProcessTest : public ::testing::Test {
 protected:
  scratch_dir dir;
  robot_link robot{dir.path()};
  // The solver of this build (KQ7SOLVER) or the command in KQ7_SOLVER_CMD;
  // started, stopped and reaped by the harness.
  solver_harness proc{dir.path(), solver_command(KQ7SOLVER)};

  std::optional<int> exchange(int cmd) { return robot.exchange(cmd, response_timeout); }

  // Writes a command and returns the write end of a FIFO put in place of the
  // data file, once the solver has opened it for reading: from then on the
  // solver is inside the solve request and waits for the scan. The FIFO's
  // name is removed, so the solver's answer goes to a plain new file.
  // not_yet_open: a time before the solver opened it (the start of the last
  // attempt that found no reader).
  int solve_through_fifo(const std::string& command, std::chrono::steady_clock::time_point* not_yet_open = nullptr) {
    const fs::path fifo = robot.dat_path();
    fs::remove(fifo);
    if (mkfifo(fifo.c_str(), 0600) != 0) return -1;
    dir.write(cmd_fname, command);
    const auto end = std::chrono::steady_clock::now() + response_timeout;
    int fd = -1;
    while (fd < 0 && std::chrono::steady_clock::now() < end) {
      const auto attempt = std::chrono::steady_clock::now();
      fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // fails until a reader has it open
      if (fd < 0 && not_yet_open) *not_yet_open = attempt;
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
