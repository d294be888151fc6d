#include "host/driver.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "cube/check.h"
#include "host/host_link.h"
#include "host/solve_request.h"

namespace {

constexpr int line_size = 1024;

// Polls the command file until it holds an even number; the sleep comes
// before each read.
int wait_command() {
  int cmd = 1;
  while (cmd % 2 != 0) {
    usleep(poll_us);
    cmd = rx_cmd();
  }
  return cmd;
}

}  // namespace

int parse_ps_line(const char* line) {
  int pid = 0;
  int vsz = 0;
  char user[line_size];
  char stat[line_size];
  char command[line_size];
  // Each word fits its buffer when the line does.
  KQ7_ASSERT(std::strlen(line) < line_size);
  if (std::sscanf(line, " %d %s %d %s %s", &pid, user, &vsz, stat, command) != 5) return -1;
  if (std::strcmp(command, vm_name) != 0) return -1;
  // A pid of 0 would make setpriority act on the solver itself.
  return pid > 0 ? pid : -1;
}

int scan_ps_listing(std::FILE* listing) {
  int pid = -1;
  char line[line_size];
  while (std::fgets(line, sizeof line, listing)) {
    int p = parse_ps_line(line);
    if (p > 0) pid = p;
  }
  return pid;
}

int find_vm_pid() {
  std::FILE* listing = popen("ps", "r");
  if (!listing) return -1;
  int pid = scan_ps_listing(listing);
  pclose(listing);
  return pid;
}

void run_solver(int argc, char* argv[]) {
  (void)argv;
  if (argc == 1) {
    // A failed redirection leaves nowhere to report it; the solver goes on.
    std::freopen(err_log_fname, "w", stderr);
    std::freopen(out_log_fname, "w", stdout);
  }
  std::puts("Twistrobo");
  std::puts("Source $Revision: 6620 $");
  std::printf("Solve time %dms\n", solve_time_ms);
  usleep(1000000);

  const int pid = find_vm_pid();
  if (pid > 0) std::printf("PID %d\n", pid);

  prepare_solve_request();

  for (;;) {
    const int cmd = wait_command();
    if (cmd == 2) {
      tx_rsp(1);
    } else if (cmd == 4 || cmd == 6) {
      if (pid > 0) setpriority(PRIO_PROCESS, pid, 19);
      const int rsp = serve_solve_request();
      std::fflush(stdout);
      tx_rsp(rsp);
      if (pid > 0) setpriority(PRIO_PROCESS, pid, 0);
    } else {
      tx_rsp(9);
      error("unrecognised command");
    }
  }
}
