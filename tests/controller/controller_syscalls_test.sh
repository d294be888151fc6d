#!/usr/bin/env bash
# The system calls of the controller's solver in a whole run: start-up (log
# redirection, the ps lookup), a ping, a solve, a bad scan, a twisted corner
# and an unknown command, traced by the emulator (qemu-arm -strace). Every call
# must be in the audited table below, which gives the kernel version that
# introduced it (man 2 syscalls); a call newer than the oldest kernel we
# support (2.6.27) is allowed only where the C library falls back to an older
# call when the kernel answers ENOSYS (checked in the static binary's code:
# the call, a test for -38, the older call). Prints the calls with their
# counts and versions.
# Usage: controller_syscalls_test.sh KQ7SOLVER KQ7ROBOT EMULATOR...
set -u
solver=$(realpath "$1") robot=$(realpath "$2")
shift 2

# name, kernel version, what happens on an older kernel (the rest of the line)
audited="
brk 1.0 -
clock_gettime64 5.1 falls back to clock_gettime (2.6)
clock_nanosleep 2.6 - (the trace shows clock_nanosleep_time64 by this name too)
clock_nanosleep_time64 5.1 falls back to clock_nanosleep (2.6)
clone 1.0 -
close 1.0 -
dup2 1.0 -
dup3 2.6.27 -
execve 1.0 -
exit_group 2.6 -
fcntl64 2.4 -
futex 2.6 -
getrandom 3.17 falls back to the clock (malloc's tcache key)
mmap2 2.4 -
mprotect 1.0 -
munmap 1.0 -
openat 2.6.16 -
pipe2 2.6.27 -
read 1.0 -
readlink 1.0 -
rseq 4.18 failure ignored (no restartable sequences)
rt_sigaction 2.2 -
rt_sigprocmask 2.2 -
set_robust_list 2.6.17 -
set_tid_address 2.6 -
setpriority 1.0 -
sigaltstack 2.2 -
statx 4.11 falls back to fstatat64 (2.6.16)
ugetrlimit 2.4 -
wait4 1.0 -
write 1.0 -
"

dir=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  rm -rf "$dir"
}
trap cleanup EXIT

cp /bin/sleep "$dir/lms2012"
(cd "$dir" && exec ./lms2012 600) &
pids+=($!)
mkdir "$dir/bin"
printf '#!/bin/sh\nexec busybox ps -o pid,user,vsz,stat,args\n' >"$dir/bin/ps"
chmod +x "$dir/bin/ps"

# No argument: the solver redirects its logs, as on the robot.
(cd "$dir" && PATH="$dir/bin:$PATH" exec "$@" -strace -D "$dir/strace.log" "$solver") &
pids+=($!)
r=("$robot" --plain --dir "$dir" --timeout 120)
"${r[@]}" ping >/dev/null || { echo "FAIL: no answer to a ping"; exit 1; }
"${r[@]}" sim --seed 1 >/dev/null || { echo "FAIL: random cube not solved"; exit 1; }
"${r[@]}" sim --seed 1 --fault dark >/dev/null
"${r[@]}" sim --seed 1 --fault twist >/dev/null
"${r[@]}" send 8 >/dev/null
for _ in $(seq 100); do grep -q exit_group "$dir/strace.log" && break; sleep 0.1; done

# The solver's own calls: the child that popen starts runs /bin/sh, a host
# program, after its execve.
solver_pid=$(head -1 "$dir/strace.log" | cut -d' ' -f1)
calls=$(grep "^$solver_pid " "$dir/strace.log" | sed -E 's/^[0-9]+ //; s/^Unknown syscall 398/rseq(/; s/\(.*//' |
  sort | uniq -c)
status=0
printf '%8s  %-24s %-8s %s\n' calls name kernel "on an older kernel"
while read -r count name; do
  row=$(awk -v n="$name" '$1 == n' <<<"$audited")
  if [ -z "$row" ]; then
    echo "FAIL: $name ($count calls) is not in the audited table"
    status=1
    continue
  fi
  read -r _ version note <<<"$row"
  printf '%8s  %-24s %-8s %s\n' "$count" "$name" "$version" "$note"
done <<<"$calls"
[ -n "$calls" ] || { echo "FAIL: no system calls traced"; status=1; }
exit $status
