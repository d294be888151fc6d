#include "host/driver.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cube/check.h"
#include "host/host_link.h"
#include "host/number_text.h"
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

// Skips white space, then one word (a run of other characters, as "%s"
// takes it). False when the line ends first.
bool skip_word(text_source& s, const char** word = nullptr, std::size_t* len = nullptr) {
  while (*s.p && std::isspace(static_cast<unsigned char>(*s.p))) ++s.p;
  const char* start = s.p;
  while (*s.p && !std::isspace(static_cast<unsigned char>(*s.p))) ++s.p;
  if (word) *word = start;
  if (len) *len = static_cast<std::size_t>(s.p - start);
  return s.p != start;
}

// The size column: a number, as "%d" takes it, of any length (its value is
// not used). Above 99999 kB the controller's busybox prints it scaled, with a
// unit letter ("97.6m", "123m", "2.1g"): such a word is taken whole. Any
// other character after the digits is left for the next field, as "%d"
// leaves it.
bool skip_size(text_source& s) {
  int size = 0;
  if (convert_int(s, &size) == conv::none) return false;
  const char* q = s.p;
  if (*q == '.' && std::isdigit(static_cast<unsigned char>(q[1]))) {
    ++q;
    while (std::isdigit(static_cast<unsigned char>(*q))) ++q;
  }
  if (*q && std::strchr("kmgtpezyKMGTPEZY", *q) && (q[1] == 0 || std::isspace(static_cast<unsigned char>(q[1]))))
    s.p = q + 1;
  return true;
}

// The exit status once the text is out: 1 when any of it could not be written.
int info_written(std::FILE* out) {
  if (std::fflush(out) == 0 && !std::ferror(out)) return 0;
  std::fputs("kq7solver: cannot write to standard output\n", stderr);
  return 1;
}

}  // namespace

int parse_ps_line(const char* line) {
  // Each word fits a line buffer when the line does.
  KQ7_ASSERT(std::strlen(line) < line_size);
  // Five fields: PID USER VSZ STAT COMMAND. The numbers are read by the rule
  // of the data file: a pid beyond int does not count (a "%d" conversion of
  // it is undefined, and wrapped it would name some other process).
  text_source s{line};
  int pid = 0;
  const char* command = nullptr;
  std::size_t command_len = 0;
  if (convert_int(s, &pid) != conv::ok || !skip_word(s) || !skip_size(s) || !skip_word(s) ||
      !skip_word(s, &command, &command_len))
    return -1;
  if (command_len != sizeof vm_name - 1 || std::strncmp(command, vm_name, command_len) != 0) return -1;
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

int print_info(int argc, char* argv[], const char* version, std::FILE* out) {
  if (argc < 2) return -1;
  if (std::strcmp(argv[1], "--version") == 0) {
    std::fprintf(out, "kq7solver %s\n", version);
    return info_written(out);
  }
  if (std::strcmp(argv[1], "--help") != 0) return -1;
  std::fprintf(out,
               "kq7solver %s: the solver process of the cube-solving robot.\n"
               "\n"
               "Runs on the robot's controller in the robot program's working folder,\n"
               "beside the robot program (./lms2012), and serves it through two files there:\n"
               "  %-12s commands in (2 ping, 4 or 6 solve), responses out (1, 3, 5, 7, 9)\n"
               "  %-12s 54 colour readings in; the moves, or what was seen, out\n"
               "Started with no argument it writes its output to %s and its errors\n"
               "to %s there; with any other argument both stay where they were.\n"
               "It looks the robot program up once, at its start, lowers its priority\n"
               "while it solves, and runs until an unknown command or a file error.\n"
               "\n"
               "Start it with the start script beside it, which supervises it:\n"
               "  sh kq7solver.sh start | status | stop\n"
               "By hand: nohup ./kq7solver </dev/null & (after the robot program has\n"
               "started; without nohup it ends when the shell that started it hangs up).\n"
               "\n"
               "  --version  print the version and exit\n"
               "  --help     print this and exit\n",
               version, cmd_fname, dat_fname, out_log_fname, err_log_fname);
  return info_written(out);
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
  // The start-up lines reach the log now, not with the first answer: whoever
  // looks at the controller can tell at once whether the robot program was
  // found.
  std::fflush(stdout);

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
