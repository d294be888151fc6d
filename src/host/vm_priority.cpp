#include "host/vm_priority.h"

#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdlib>

namespace {

int set_priority(int pid, int prio) { return setpriority(PRIO_PROCESS, static_cast<id_t>(pid), prio); }

// The process lowered to priority 19, or 0 when none is. Read by the signal
// handler, hence a sig_atomic_t (an int here, as a pid is).
volatile sig_atomic_t lowered_pid = 0;
static_assert(sizeof(sig_atomic_t) >= sizeof(int), "a pid fits a sig_atomic_t");

// Restores the priority, then lets the signal do what it would have done:
// the handler is reset to the default on entry (SA_RESETHAND), so raising it
// again ends the process with that signal, core dump and status included.
// Async-signal-safe: raise is on POSIX's list; setpriority is not listed, but
// in the C library it is the bare system call, with no lock and no state.
void on_fatal_signal(int sig) {
  const int saved = errno;
  restore_vm_priority();
  raise(sig);
  errno = saved;
}

void at_exit() { restore_vm_priority(); }

// The stack the handler runs on: a stack overflow raises SIGSEGV with no room
// left on the overflowed stack, so the priority is restored from this one.
// Static: a handler must not touch the heap, and the solver's own code uses
// none (only the C library does, for the ps lookup at start-up). The handler
// needs a few hundred bytes, the rest is room for the kernel's signal frame.
alignas(16) char handler_stack[32 * 1024];

// The signals whose default action ends the process and that a handler can
// catch.
const int guarded_signals[] = {SIGABRT, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGTRAP, SIGSYS,
                               SIGTERM, SIGINT,  SIGHUP,  SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1,
                               SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};

}  // namespace

set_priority_fn set_priority_call = set_priority;

void guard_vm_priority() {
  std::atexit(at_exit);
  stack_t ss{};
  ss.ss_sp = handler_stack;
  ss.ss_size = sizeof handler_stack;
  sigaltstack(&ss, nullptr);
  struct sigaction sa {};
  sa.sa_handler = on_fatal_signal;
  sigemptyset(&sa.sa_mask);
  // A second fatal signal during the handler is held back until it returns.
  for (int sig : guarded_signals) sigaddset(&sa.sa_mask, sig);
  sa.sa_flags = SA_RESETHAND | SA_ONSTACK;
  for (int sig : guarded_signals) {
    struct sigaction old {};
    // A signal ignored by whoever started the solver stays ignored.
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &sa, nullptr);
  }
}

void lower_vm_priority(int pid) {
  if (pid <= 0) return;
  // Remembered first: a signal arriving right after the change must see it.
  lowered_pid = pid;
  set_priority_call(pid, 19);
}

void restore_vm_priority() {
  const int pid = lowered_pid;
  if (pid <= 0) return;
  set_priority_call(pid, 0);
  lowered_pid = 0;
}
