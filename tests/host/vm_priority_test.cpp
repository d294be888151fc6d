// The priority restore on the way out of a stack overflow: the handler runs on
// a stack of its own, so the controller's process is back at priority 0 when
// the overflow ends the solver with SIGSEGV. The calls are recorded
// (priority_recorder.h), so the restore is seen without the right to make
// it (root); as root the controller's process is seen back at 0 too.
#include "host/vm_priority.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "priority_recorder.h"
#include "scratch_dir.h"

namespace {

// Never reached: it only makes the recursion below conditional, so the
// compiler neither warns of it nor turns it into a loop.
volatile int bottom = -1;

// Uses a kilobyte of stack per call until none is left.
int overflow(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (depth == bottom) return 0;
  return overflow(depth + 1) + frame[0];
}

TEST(VmPriorityTest, RestoredWhenTheStackOverflows) {
  scratch_dir dir;
  // The controller's process, played by a child that waits to be killed.
  const pid_t vm = fork();
  if (vm == 0) {
    pause();
    _exit(0);
  }
  ASSERT_GT(vm, 0);
  ASSERT_EQ(setpriority(PRIO_PROCESS, vm, 0), 0);

  const pid_t solver = fork();
  if (solver == 0) {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (chdir(dir.path().c_str()) != 0) _exit(5);
    record_priority_calls();
    guard_vm_priority();
    lower_vm_priority(vm);
    errno = 0;
    if (getpriority(PRIO_PROCESS, vm) != 19) _exit(3);  // never lowered: nothing to see
    overflow(0);
    _exit(4);
  }
  ASSERT_GT(solver, 0);
  int status = 0;
  ASSERT_EQ(waitpid(solver, &status, 0), solver);
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, vm);
  kill(vm, SIGKILL);
  waitpid(vm, nullptr, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  const std::string v = std::to_string(vm);
  EXPECT_EQ(dir.read(priority_calls_fname), v + " 19\n" + v + " 0\n");
  if (geteuid() == 0) {
    EXPECT_EQ(nice, 0);
  }
}

}  // namespace
