// The driver's lookup of the virtual machine process in a ps listing.
#include "host/driver.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <fcntl.h>

namespace {

TEST(PsLookupTest, OneListingLine) {
  struct row {
    const char* line;
    int pid;
  };
  const row rows[] = {
      {"  PID USER       VSZ STAT COMMAND\n", -1},
      {"  812 root      2764 S    ./lms2012\n", 812},
      {"  812 root      2764 S    ./lms2012 /home/root/prjs/solve.rbf\n", 812},  // more fields count
      {"  812 root      2764 S    lms2012\n", -1},
      {"  812 root      2764 S    /home/root/lms2012/sys/./lms2012\n", -1},
      {"  812 root      2764 S    ./lms2012x\n", -1},
      // Above 99999 kB busybox prints the size scaled, with a unit letter.
      {"  812 root      123m S    ./lms2012\n", 812},
      {"  812 root     97.6m S    ./lms2012\n", 812},
      {"  812 root     1234g S    ./lms2012 -x\n", 812},
      {"  812 root      123m S    lms2012\n", -1},
      {"  812 root      123m S\n", -1},
      // Anything else after the digits is a field of its own, as "%d" leaves
      // it: the command is then "S".
      {"  812 root      123x S    ./lms2012\n", -1},
      {"  812 root      123mb S   ./lms2012\n", -1},
      {"  812 root      12.m S    ./lms2012\n", -1},
      {"  812 root    123m4 S    ./lms2012\n", -1},
      {"  812 root      m123 S    ./lms2012\n", -1},
      {"  812 root      2764 S\n", -1},
      {"    0 root      2764 S    ./lms2012\n", -1},  // would be the solver itself
      {"   -4 root      2764 S    ./lms2012\n", -1},
      // Beyond int: a %d conversion wrapped these to 1215752191 and 1.
      {" 99999999999 root 2764 S ./lms2012\n", -1},
      {" 4294967297 root 2764 S ./lms2012\n", -1},
      {" 2147483648 root 2764 S ./lms2012\n", -1},
      {" 99999999999999999999999 root 2764 S ./lms2012\n", -1},  // beyond long long too
      {" +812 root 2764 S ./lms2012\n", 812},
      {" 812x root 2764 S ./lms2012\n", -1},  // "x" is the user, "root" no size
      {" 2147483647 root 99999999999 S ./lms2012\n", 2147483647},
      {"812 root 2764 S ./lms2012", 812},
      {"\n", -1},
  };
  for (const row& c : rows) EXPECT_EQ(parse_ps_line(c.line), c.pid) << c.line;
}

int pid_of_listing(const char* text) {
  std::FILE* f = fmemopen(const_cast<char*>(text), std::strlen(text), "r");
  int pid = scan_ps_listing(f);
  std::fclose(f);
  return pid;
}

TEST(PsLookupTest, LastCountingLineWins) {
  EXPECT_EQ(pid_of_listing("  PID USER       VSZ STAT COMMAND\n"
                           "    1 root      1512 S    init\n"
                           "  640 root      2764 S    ./lms2012\n"
                           "  812 root      2764 S    ./lms2012 -x\n"
                           "  901 root      2764 S    ./lms2012x\n"
                           "  902 root      2764 S    lms2012\n"
                           "  903 root      2764 S    ./lms2012/\n"
                           "    0 root      2764 S    ./lms2012\n"),
            812);
  EXPECT_EQ(pid_of_listing("  PID USER       VSZ STAT COMMAND\n"
                           "  640 root      2764 S    ./lms2012\n"
                           "  812 root      123m S    ./lms2012\n"
                           "  901 root       59x S    ./lms2012\n"),
            812);
  EXPECT_EQ(pid_of_listing("  PID USER       VSZ STAT COMMAND\n"
                           "    1 root      1512 S    init\n"),
            -1);
  EXPECT_EQ(pid_of_listing(""), -1);
}

// --version and --help as the first argument print and stop the start;
// anything else (none, "-", the flags later) starts the solver.
TEST(InfoArgumentsTest, PrintOnlyAsTheFirstArgument) {
  struct row {
    std::vector<const char*> args;
    bool printed;
    const char* text;  // the output begins with it
  };
  const row rows[] = {
      {{}, false, ""},
      {{"-"}, false, ""},
      {{"--version"}, true, "kq7solver 9.8.7-gabc\n"},
      {{"--help"}, true, "kq7solver 9.8.7-gabc: the solver process"},
      {{"--version", "-"}, true, "kq7solver 9.8.7-gabc\n"},
      {{"-", "--version"}, false, ""},
      {{"--versions"}, false, ""},
      {{"-h"}, false, ""},
  };
  for (const row& c : rows) {
    std::vector<char*> argv{const_cast<char*>("kq7solver")};
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    argv.push_back(nullptr);
    char buf[4096] = {};
    std::FILE* out = fmemopen(buf, sizeof buf - 1, "w");
    const int status = print_info(static_cast<int>(argv.size()) - 1, argv.data(), "9.8.7-gabc", out);
    std::fclose(out);
    const std::string text = buf;
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    EXPECT_EQ(status, c.printed ? 0 : -1);
    EXPECT_EQ(text.rfind(c.text, 0), 0u) << text;
    if (!c.printed) {
      EXPECT_EQ(text, "");
    }
  }
}

// The help names the files a builder looks at and how to start the solver.
TEST(InfoArgumentsTest, HelpNamesTheFilesAndTheStart) {
  char arg0[] = "kq7solver", arg1[] = "--help";
  char* argv[] = {arg0, arg1, nullptr};
  char buf[4096] = {};
  std::FILE* out = fmemopen(buf, sizeof buf - 1, "w");
  ASSERT_EQ(print_info(2, argv, "1.0.0-g0", out), 0);
  std::fclose(out);
  for (const char* word : {"kq7cmd.rtf", "kq7dat.rtf", "kq7_out.rtf", "kq7_err.rtf", "./lms2012", "kq7solver.sh start"})
    EXPECT_NE(std::string(buf).find(word), std::string::npos) << word;
}

// Text that cannot be written all out is a failure (status 1), not a version
// shown: a stream with room for less than the text, and one that was closed
// for writing.
TEST(InfoArgumentsTest, TextThatCannotBeWrittenFails) {
  struct row {
    const char* arg;
    std::size_t room;  // bytes the stream takes; 0: a read-only stream
    int status;
  };
  const row rows[] = {
      {"--version", 4096, 0}, {"--version", 8, 1}, {"--version", 0, 1},
      {"--help", 4096, 0},    {"--help", 100, 1},  {"--help", 0, 1},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(std::string(c.arg) + " room " + std::to_string(c.room));
    char arg0[] = "kq7solver";
    char* argv[] = {arg0, const_cast<char*>(c.arg), nullptr};
    char buf[4096] = {};
    std::FILE* out = c.room ? fmemopen(buf, c.room, "w") : fmemopen(buf, sizeof buf, "r");
    ASSERT_NE(out, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(print_info(2, argv, "1.0.0-g0", out), c.status);
    const std::string err = testing::internal::GetCapturedStderr();
    std::fclose(out);
    EXPECT_EQ(err, c.status ? "kq7solver: cannot write to standard output\n" : "");
  }
}

// Uses up every file descriptor, then looks the process up.
[[noreturn]] void lookup_without_descriptors() {
  rlimit lim;
  lim.rlim_cur = lim.rlim_max = 32;
  if (setrlimit(RLIMIT_NOFILE, &lim) != 0) std::_Exit(3);
  while (open("/dev/null", O_RDONLY) >= 0) {
  }
  if (errno != EMFILE) std::_Exit(4);
  std::fputs(find_vm_pid() == -1 ? "no pid\n" : "pid\n", stderr);
  std::_Exit(0);
}

// With no file descriptor left, ps cannot be started: no process number, and
// the lookup returns normally.
TEST(PsLookupDeathTest, PsThatCannotBeStartedMeansNoPid) {
  EXPECT_EXIT(lookup_without_descriptors(), testing::ExitedWithCode(0), "^no pid\n$");
}

}  // namespace
