#pragma once
// For the test builds of the solver: every priority call the solver makes is
// written as a line "<pid> <priority>" into priority_calls.txt in its working
// folder (emptied at the start), then made for real. So a test sees the
// lowering and the restore even where it may not restore a priority itself
// (not root). Only open() at the start and write() in the call: safe in the
// signal handler that restores the priority.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "host/vm_priority.h"

inline constexpr char priority_calls_fname[] = "priority_calls.txt";

namespace priority_recorder {

inline int fd = -1;

// Appends the number in decimal at p; returns the end.
inline char* put_int(char* p, int v) {
  if (v < 0) *p++ = '-';
  unsigned u = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  while (n) *p++ = digits[--n];
  return p;
}

inline int record(int pid, int prio) {
  char line[32];
  char* p = put_int(line, pid);
  *p++ = ' ';
  p = put_int(p, prio);
  *p++ = '\n';
  if (fd >= 0 && write(fd, line, static_cast<size_t>(p - line)) < 0) _exit(125);
  return setpriority(PRIO_PROCESS, static_cast<id_t>(pid), prio);
}

}  // namespace priority_recorder

// Opens the record and puts the recorder in place of the priority call.
inline void record_priority_calls() {
  priority_recorder::fd = open(priority_calls_fname, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  if (priority_recorder::fd < 0) _exit(125);
  set_priority_call = priority_recorder::record;
}
