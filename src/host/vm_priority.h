#pragma once
// The controller's virtual machine runs at the lowest priority only while a
// solve is served. Whatever ends the solver in between (error(), a failed
// assertion's abort, a signal whose default action ends the process) first
// puts it back to priority 0: otherwise the robot's own program would stay
// slowed down until the controller is rebooted. The handler runs on a stack
// of its own, so a stack overflow restores it too. SIGKILL cannot be caught.

// The call that sets a process's priority: setpriority(PRIO_PROCESS, pid,
// prio). A test build puts a recorder in its place, so that the lowering and
// the restore are seen without the right to restore (root). Set before
// guard_vm_priority; it must be async-signal-safe.
using set_priority_fn = int (*)(int pid, int prio);
extern set_priority_fn set_priority_call;

// Installs the exit and signal hooks. Called once at start-up, before the
// first lowering.
void guard_vm_priority();

// setpriority(pid, 19) and remembers pid until restore_vm_priority.
void lower_vm_priority(int pid);

// setpriority(pid, 0) when lowered, then forgets the pid. Async-signal-safe.
void restore_vm_priority();
