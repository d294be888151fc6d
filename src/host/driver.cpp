#include "host/driver.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "cube/check.h"
#include "host/host_link.h"
#include "host/solve_request.h"
#include "host/vm_priority.h"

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

// Points the descriptor fd (1 or 2) at a new, empty log file. When the file
// cannot be created the stream stays where it was inherited and a warning
// says so on standard error: the solver serves without that log rather than
// stop the robot, and never writes into a stream it has closed.
void redirect_log(int fd, const char* fname, const char* stream_name) {
  const int f = open(fname, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (f < 0) {
    const int e = errno;
    std::fprintf(stderr, "WARNING: cannot create %s (%s): %s stays as inherited\n", fname, std::strerror(e),
                 stream_name);
    return;
  }
  if (f != fd) {
    dup2(f, fd);
    close(f);
  }
}

}  // namespace

int parse_ps_line(const char* line) {
  // The numbers convert as long long: a %d conversion of a number beyond
  // int is undefined and in practice wraps to some other process number.
  long long pid = 0;
  long long vsz = 0;
  char user[line_size];
  char stat[line_size];
  char command[line_size];
  // Each word fits its buffer when the line does.
  KQ7_ASSERT(std::strlen(line) < line_size);
  if (std::sscanf(line, " %lld %s %lld %s %s", &pid, user, &vsz, stat, command) != 5) return -1;
  if (std::strcmp(command, vm_name) != 0) return -1;
  // A pid of 0 would make setpriority act on the solver itself.
  return pid > 0 && pid <= INT_MAX ? static_cast<int>(pid) : -1;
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
    redirect_log(2, err_log_fname, "standard error");
    redirect_log(1, out_log_fname, "standard output");
  }
  std::puts("Twistrobo");
  std::puts("Source $Revision: 6620 $");
  std::printf("Solve time %dms\n", solve_time_ms);
  usleep(1000000);

  const int pid = find_vm_pid();
  if (pid > 0) std::printf("PID %d\n", pid);

  prepare_solve_request();
  guard_vm_priority();

  for (;;) {
    const int cmd = wait_command();
    if (cmd == 2) {
      tx_rsp(1);
    } else if (cmd == 4 || cmd == 6) {
      lower_vm_priority(pid);
      const int rsp = serve_solve_request();
      std::fflush(stdout);
      tx_rsp(rsp);
      restore_vm_priority();
    } else {
      tx_rsp(9);
      error("unrecognised command");
    }
  }
}
