#!/bin/sh
# Starts, stops and watches the cube solver on the robot's controller.
#
#   kq7solver.sh start [--now] [DIR]   start the solver in DIR, supervised
#   kq7solver.sh stop [DIR]            stop it (the robot program's priority is restored)
#   kq7solver.sh status [DIR]          what runs, checked against /proc
#
# DIR is the robot program's working folder, where it reads and writes
# kq7cmd.rtf and kq7dat.rtf; by default the folder of this script.
# Plain POSIX sh: it runs under the controller's busybox shell.
#
# One run at a time per folder: the folder kq7solver.lock in DIR, made by
# mkdir (atomic), held from the start's claim until the supervision ends.
# Its holder is the newest of its owner records owner.1, owner.2 ...:
# symbolic links made by ln -s, which fails when the name exists (of two
# takers one gets it), each naming its maker as BOOT:PID:START. The maker
# of the lock writes owner.1 at once; a takeover writes the next one, only
# when the holder is gone. The file "state" is one line, replaced
# atomically by the holder:
#   STATE SOLVER SOLVER_START RESTARTS UNTIL
#   starting  the holder (the start, then the supervisor) before a solver runs
#   running   SOLVER runs, RESTARTS so far
#   waiting   after too many deaths, for the restart window (UNTIL: seconds
#             since boot)
#   stopping  a stop arrived; the solver is being ended
# A lock whose holder and solver are both gone (a power loss, a kill), or
# one left without an owner record for 2 s (its start was killed right
# after the mkdir; 1.5 s for a stop), is stale: the next start or stop
# takes it over and says so in the log.
# A process is known by its pid with its start time (field 22 of
# /proc/<pid>/stat, recorded when it took its part) and DIR as its working
# folder: a pid reused after a death is not ours, and the script's own name
# (a renamed copy, a symbolic link) does not matter.
#
# Files in DIR besides the solver's own: kq7solver.lock, kq7solver.log
# (starts, deaths, restarts, stops), and the kept runs: kq7_out.rtf.N and
# kq7_err.rtf.N (N = 1 newest .. 5), with kq7cmd.rtf.N and kq7dat.rtf.N when
# the solver died on a pending request.
#
# Settings, from the environment (default in brackets):
#   KQ7_WAIT             seconds start waits for ./lms2012 to be listed, or
#                        forever (at boot) [30]
#   KQ7_RESTARTS         restarts allowed within KQ7_RESTART_WINDOW [3]
#   KQ7_RESTART_WINDOW   seconds [60]
#   KQ7_SOLVER_CMD       shell command line that runs the solver [the
#                        kq7solver beside this script, symbolic links
#                        followed, else the one in DIR], e.g.
#                        "qemu-arm -cpu arm926 ./kq7solver" off the controller
# Test hook: KQ7_TEST_CLAIM_PAUSE=SECONDS makes start pause that long
# between making the lock and its owner record (where a start killed
# leaves a lock without an owner).

# The script's own folder, a symbolic link to it followed.
self=$0
[ -L "$self" ] && self=$(readlink -f "$self" 2>/dev/null || echo "$self")
here=$(cd "$(dirname "$self")" && pwd -P)
vm=./lms2012
lock=kq7solver.lock
keep=5

usage() {
  echo "usage: $0 start [--now] [DIR] | stop [DIR] | status [DIR]" >&2
  exit 2
}

# A tenth of a second where sleep takes fractions, else a second; waits are
# measured on the clock below, so a longer nap makes no wait longer.
nap_s=0.1
nap() { sleep "$nap_s" 2>/dev/null || { nap_s=1 && sleep 1; }; }

stamp() { date '+%Y-%m-%d %H:%M:%S'; }
note() { echo "$(stamp) $*" >>"$dir/kq7solver.log"; }
# clock: hundredths of a second since boot into cs. The waits and the
# restart window do not follow the wall clock, which may jump.
clock() {
  read -r cs _ </proc/uptime
  cs=$((${cs%.*} * 100 + 1${cs#*.} - 100))
}
boot=$(cat /proc/sys/kernel/random/boot_id 2>/dev/null || echo -)

# started PID: PID's start time (clock ticks after boot) into p_start;
# 1 when it is gone or a zombie.
started() {
  p_start=""
  case $1 in '' | - | *[!0-9]*) return 1 ;; esac
  read -r p_stat 2>/dev/null <"/proc/$1/stat" || return 1
  p_stat=${p_stat##*) }
  # shellcheck disable=SC2086
  set -- $p_stat
  case $1 in Z | X | x) return 1 ;; esac
  p_start=${20}
}
# ours PID START: PID runs, started at START, working in DIR.
ours() {
  started "$1" && [ "$p_start" = "$2" ] && [ "/proc/$1/cwd" -ef "$dir" ]
}
me=$$
started "$me"
my_start=$p_start

# ---- the lock and its state

# read_lock: the holder (owner) and the state (read_state).
read_lock() {
  owner
  read_state
}
read_state() {
  s_state="" s_solver="" s_sstart="" s_restarts=0 s_until=""
  [ -f "$lock/state" ] &&
    read -r s_state s_solver s_sstart s_restarts s_until 2>/dev/null <"$lock/state"
  return 0
}
# put_state STATE SOLVER SOLVER_START RESTARTS UNTIL
put_state() {
  echo "$*" >"$lock/state.$me" 2>/dev/null && mv -f "$lock/state.$me" "$lock/state"
}
# owner: the newest owner record into o_n (0: none, and status 1), o_boot,
# o_pid and o_start; owner.1's record into o_root. The records of the last
# call are used again while the newest is the same one (the polls of stop
# and start then run no readlink); take_over reads them afresh.
o_read=""
owner() {
  o_n=0
  for f in "$lock"/owner.*; do
    n=${f##*.}
    case $n in '' | *[!0-9]*) continue ;; esac
    [ "$n" -gt "$o_n" ] && o_n=$n
  done
  [ "$o_n" -gt 0 ] || { o_read="" o_boot="" o_pid="" o_start="" o_root=""; return 1; }
  [ "$o_read" = "$o_n" ] && return 0
  o_root=$(readlink "$lock/owner.1" 2>/dev/null)
  t=$(readlink "$lock/owner.$o_n" 2>/dev/null)
  o_boot=${t%%:*} t=${t#*:}
  o_pid=${t%%:*} o_start=${t#*:}
  o_read=$o_n
  return 0
}
# take N: owner record N for this process; fails when it exists.
take() {
  ln -s "$boot:$me:$my_start" "$lock/owner.$1" 2>/dev/null && o_n=$1 o_read=""
}
holder_alive() { [ "$o_n" -gt 0 ] && [ "$o_boot" = "$boot" ] && ours "$o_pid" "$o_start"; }
solver_alive() { [ "$o_boot" = "$boot" ] && ours "$s_solver" "$s_sstart"; }
# stale (after read_lock): nothing of that run is left (a lock without an
# owner counts as stale: the callers have waited the 2 s).
stale() {
  [ "$o_n" -gt 0 ] || return 0
  [ "$o_pid" != "$me" ] && holder_alive && return 1
  solver_alive && return 1
  return 0
}
# await_owner: up to 2 s for the lock to get an owner record; 1 when it
# has none (or is gone).
await_owner() {
  clock
  end=$((cs + 200))
  while [ -d "$lock" ] && ! owner && [ "$cs" -lt "$end" ]; do
    nap
    clock
  done
  [ "$o_n" -gt 0 ]
}

# claim: the lock for this process (state starting), or 1 with o_* and s_*
# telling who holds it.
claim() {
  for _ in 1 2 3; do
    if mkdir "$lock" 2>/dev/null; then
      [ -n "${KQ7_TEST_CLAIM_PAUSE:-}" ] && sleep "$KQ7_TEST_CLAIM_PAUSE"
      if take 1; then
        put_state starting - - 0 -
        return 0
      fi
      read_lock
      return 1
    fi
    await_owner
    [ -d "$lock" ] || continue
    take_over "took over the lock of a run that ended without stopping" && return 0
    read_lock
    return 1
  done
  return 1
}

# take_over TEXT: a stale lock becomes this process's (state starting);
# TEXT and the old state go to the log.
take_over() {
  o_read=""
  read_lock
  stale || return 1
  root=$o_root
  old="${s_state:-unfinished} ${o_pid:--} ${s_solver:--}"
  [ "$o_n" -eq 0 ] && old="no owner"
  [ -n "$o_boot" ] && [ "$o_boot" != "$boot" ] && old="$old, before a reboot"
  take $((o_n + 1)) || return 1
  # A lock released and made anew since it was judged has another first
  # owner: the record is withdrawn.
  if [ "$(readlink "$lock/owner.1" 2>/dev/null)" != "${root:-$boot:$me:$my_start}" ]; then
    rm -f "$lock/owner.$o_n"
    return 1
  fi
  put_state starting - - 0 -
  note "$1 (state $old)"
}

# release: by the holder; the name goes at once, the contents after.
release() {
  rm -rf "$lock.$me"
  mv "$lock" "$lock.$me" 2>/dev/null && rm -rf "$lock.$me"
}

# ---- the kept runs

# keep_run [request]: the logs of the run that ended become run 1 of the
# kept ones; older ones move up, beyond $keep they go. A run that served no
# request (nor died on one: "request") takes the place of run 1 when that
# one served none either: a crash loop takes one place, and the runs that
# served stay. Its note gets $kept_as.
keep_run() {
  kept_as=""
  if [ -z "${1:-}" ] && ! served kq7_out.rtf && { [ -e kq7_out.rtf.1 ] || [ -e kq7_err.rtf.1 ]; } &&
    [ ! -e kq7cmd.rtf.1 ] && ! served kq7_out.rtf.1; then
    kept_as=" (in place of the run before, which served nothing either)"
    mv -f kq7_out.rtf kq7_out.rtf.1 2>/dev/null
    mv -f kq7_err.rtf kq7_err.rtf.1 2>/dev/null
    return 0
  fi
  i=$keep
  while [ "$i" -gt 0 ]; do
    for f in kq7_out.rtf kq7_err.rtf kq7cmd.rtf kq7dat.rtf; do
      if [ "$i" -eq "$keep" ]; then rm -f "$f.$i"; else [ -e "$f.$i" ] && mv -f "$f.$i" "$f.$((i + 1))"; fi
    done
    i=$((i - 1))
  done
  mv -f kq7_out.rtf kq7_out.rtf.1 2>/dev/null
  mv -f kq7_err.rtf kq7_err.rtf.1 2>/dev/null
}

# served FILE: the solver's log FILE holds more than its start-up lines
# (three, then "PID <n>"): a request's lines.
served() {
  [ -f "$1" ] && sed '1,3d;4{/^PID [0-9]*$/d;}' "$1" | grep -q .
}

# command_in FILE: the number FILE begins with, read by the solver's own
# rule: white space skipped, a sign, digits, whatever follows the digits
# ignored; printed plain (4 for "+4", " 04" or "4\r\n", 0 for "-0").
# Nothing when FILE holds no number there, or one beyond the solver's int
# (which it reads as no command).
command_in() {
  [ -f "$1" ] || return 0
  c_num=$(tr '\t\n\v\f\r' '     ' <"$1" 2>/dev/null | sed -n '1s/^ *\([-+]\{0,1\}[0-9][0-9]*\).*/\1/p')
  [ -n "$c_num" ] || return 0
  c_sign=""
  case $c_num in -*) c_sign=- ;; esac
  c_num=${c_num#[-+]}
  c_num=${c_num#"${c_num%%[!0]*}"}
  [ -n "$c_num" ] || { echo 0; return 0; }
  [ "${#c_num}" -le 10 ] || return 0
  if [ "${#c_num}" -eq 10 ]; then
    # Against 2147483647 (2147483648 negative), in two halves: sh
    # arithmetic may be 32 bits wide.
    c_hi=${c_num%?????} c_lo=1${c_num#?????} c_max=183647
    [ -n "$c_sign" ] && c_max=183648
    [ "$c_hi" -gt 21474 ] && return 0
    [ "$c_hi" -eq 21474 ] && [ "$c_lo" -gt "$c_max" ] && return 0
  fi
  echo "$c_sign$c_num"
}

# pending: the command in kq7cmd.rtf if it is one (even), as command_in
# reads it.
pending() {
  p_cmd=$(command_in kq7cmd.rtf)
  case $p_cmd in *[02468]) echo "$p_cmd" ;; esac
}

# clear_command: a command left in kq7cmd.rtf would be served 1 s after the
# solver starts, on whatever readings the data file holds. Replaced by 1, an
# odd number as the solver's own answer would be.
clear_command() {
  first=$(pending)
  if [ -n "$first" ]; then
    printf '1\r' >kq7cmd.rtf
    echo "kq7solver: cleared the command $first left in kq7cmd.rtf"
    note "cleared the command $first left in kq7cmd.rtf"
  fi
}

# ---- the supervisor: runs in the background, detached from the terminal

supervise() {
  read -r me _ </proc/self/stat
  started "$me"
  my_start=$p_start
  spid=- sstart=- stopping=""
  trap 'stopping=1; put_state stopping "$spid" "$sstart" "$restarts" -; [ "$spid" != - ] && kill -TERM "$spid" 2>/dev/null' TERM
  restarts=0
  recent="" # uptimes of the restarts within the window
  max=${KQ7_RESTARTS:-3}
  window=${KQ7_RESTART_WINDOW:-60}
  # The lock passes from the start to the supervisor: the next owner record.
  if ! take $((o_n + 1)); then
    note "the supervisor did not get the lock (taken over meanwhile): it ends"
    exit 1
  fi
  put_state starting - - 0 -
  while :; do
    # A stop noticed between a death and the next start (whatever the
    # supervisor was doing) is noted here.
    if [ -n "$stopping" ]; then
      note "supervision stopped by kq7solver.sh stop"
      break
    fi
    # The solver without arguments writes kq7_out.rtf and kq7_err.rtf;
    # what goes to standard error before that (a failed exec, an
    # emulator's messages) is added to this log when it ends.
    (eval "exec $solver_cmd") </dev/null >/dev/null 2>"$lock/solver.err" &
    spid=$!
    started "$spid"
    sstart=${p_start:--}
    # A stop that came before spid was known.
    [ -n "$stopping" ] && kill -TERM "$spid" 2>/dev/null
    [ -z "$stopping" ] && put_state running "$spid" "$sstart" "$restarts" -
    if [ "$restarts" -gt 0 ]; then note "solver started, pid $spid (restart $restarts)"; else note "solver started, pid $spid"; fi
    # wait returns early when a trapped signal arrives. A stopped solver
    # gets 1 s, then KILL; a zombie is no longer ours and is reaped.
    end=""
    while :; do
      if [ -n "$stopping" ] && ours "$spid" "$sstart"; then
        clock
        [ -z "$end" ] && end=$((cs + 100))
        [ "$cs" -ge "$end" ] && kill -KILL "$spid" 2>/dev/null
        nap
        continue
      fi
      wait "$spid"
      st=$?
      kill -0 "$spid" 2>/dev/null || break
    done
    why=""
    if [ -s "$lock/solver.err" ]; then
      why=$(sed -n '$s/.*: //p' "$lock/solver.err")
      sed "s/^/$(stamp) solver: /" "$lock/solver.err" >>kq7solver.log
    fi
    spid=- sstart=-
    if [ -n "$stopping" ]; then
      note "solver stopped by kq7solver.sh stop"
      break
    fi
    if [ "$st" -eq 126 ] || [ "$st" -eq 127 ]; then
      note "could not run $solver_cmd: $why"
      break
    fi
    if [ "$st" -le 128 ]; then
      # An unknown command is how the robot program ends the solver; a file
      # error would only repeat.
      note "solver ended with status $st (see kq7_err.rtf): not restarted"
      break
    fi
    died "$((st - 128))"
    [ -n "$stopping" ] && continue
    # At most $max restarts within $window seconds: a pause until the
    # oldest leaves the window, never longer than the window.
    clock
    t=$((cs / 100))
    kept="" n=0
    for r in $recent; do
      [ $((t - r)) -lt "$window" ] && kept="$kept $r" && n=$((n + 1))
    done
    recent=$kept
    if [ "$n" -ge "$max" ]; then
      set -- $recent
      pause=$(($1 + window - t))
      [ "$pause" -gt "$window" ] && pause=$window
      [ "$pause" -lt 0 ] && pause=0
      put_state waiting - - "$restarts" $((t + pause))
      note "$n restarts within $window s: waiting $pause s"
      pause_unless_stopped "$pause"
      if [ -n "$stopping" ]; then
        note "supervision stopped by kq7solver.sh stop"
        break
      fi
    fi
    clock
    recent="$recent $((cs / 100))"
    restarts=$((restarts + 1))
  done
  release
}

# pause_unless_stopped SECONDS: sleeps that long in half seconds, and ends
# at the next one once a stop came. (One long sleep in the background, killed
# by the stop, is not enough: a TERM sent while the shell starts it reaches
# the child before it runs sleep, still with the shell's handler, and is
# lost; the pause then runs to its end.)
pause_unless_stopped() {
  clock
  p_end=$((cs + $1 * 100))
  while [ -z "$stopping" ] && [ "$cs" -lt "$p_end" ]; do
    sleep 0.5 2>/dev/null || sleep 1
    clock
  done
}

# died SIGNAL: the solver's logs kept; a request it died on is kept with
# its scan, and cleared when it killed the solver before.
died() {
  name=$(kill -l "$1" 2>/dev/null)
  cmd=$(pending)
  again=""
  [ -n "$cmd" ] && [ "$(command_in kq7cmd.rtf.1)" = "$cmd" ] && cmp -s kq7dat.rtf kq7dat.rtf.1 && again=1
  keep_run ${cmd:+request}
  text="solver died by signal $1${name:+ ($name)}; its logs kept as kq7_out.rtf.1 and kq7_err.rtf.1$kept_as"
  if [ -n "$cmd" ]; then
    cp kq7cmd.rtf kq7cmd.rtf.1
    cp kq7dat.rtf kq7dat.rtf.1
    if [ -n "$again" ]; then
      # The note first: whoever sees the answer 1 finds where the scan went.
      note "$text; the request $cmd killed it twice: cleared (1 in kq7cmd.rtf), its scan kept as kq7dat.rtf.1"
      printf '1\r' >kq7cmd.rtf
      return
    fi
    text="$text; the request $cmd was pending: kept as kq7cmd.rtf.1 and kq7dat.rtf.1, served once more"
  fi
  note "$text"
}

# ---- commands

# check_folder: a word when DIR looks unlike the robot program's folder.
check_folder() {
  [ -e kq7cmd.rtf ] || [ -e kq7dat.rtf ] ||
    echo "kq7solver: warning: $dir holds neither kq7cmd.rtf nor kq7dat.rtf: is this the robot program's working folder?" >&2
}

# off_controller: a trial on another machine (not an ARM one).
off_controller() {
  case $(uname -m) in arm*) return 1 ;; esac
  return 0
}

# vm_listed: ps lists a process ./lms2012 (the first word of its COMMAND
# column, wherever the header puts that column: the controller's busybox
# prints PID USER VSZ STAT COMMAND, others PID USER COMMAND). The solver
# looks the robot program up once, at its start, by its own rule; this only
# waits for it.
vm_listed() {
  ps 2>/dev/null | {
    set -f
    read -r header || exit 1
    col=0 n=0
    for h in $header; do
      n=$((n + 1))
      case $h in COMMAND | CMD | ARGS) col=$n ;; esac
    done
    [ "$col" -gt 0 ] || exit 1
    while read -r line; do
      # shellcheck disable=SC2086
      set -- $line
      [ $# -ge "$col" ] || continue
      eval "cmd=\${$col}"
      [ "$cmd" = "$vm" ] && exit 0
    done
    exit 1
  }
}

# runnable: the solver command's program can be run and the files it names
# exist; else the reason.
runnable() {
  eval "set -- $solver_cmd" 2>/dev/null || { echo "not a command line"; return 1; }
  case $1 in
    */*) [ -e "$1" ] || { echo "$1: no such file"; return 1; }
         [ -f "$1" ] && [ -x "$1" ] || { echo "$1: not executable"; return 1; } ;;
    *) command -v "$1" >/dev/null 2>&1 || { echo "$1: not found"; return 1; } ;;
  esac
  shift
  for a in "$@"; do
    case $a in /* | ./*) [ -e "$a" ] || { echo "$a: no such file"; return 1; } ;; esac
  done
}

start() {
  check_folder
  if ! why=$(runnable); then
    echo "kq7solver: could not run $solver_cmd: $why" >&2
    note "start in $dir: could not run $solver_cmd: $why"
    exit 1
  fi
  wait_s=${KQ7_WAIT:-30}
  case $wait_s in
    forever) ;;
    '' | *[!0-9]*) echo "kq7solver: KQ7_WAIT is $wait_s: seconds, or forever" >&2; exit 2 ;;
  esac
  if ! claim; then
    if [ "$o_n" -gt 0 ] && ! holder_alive && solver_alive; then
      echo "kq7solver: a solver of an earlier start still runs in $dir (pid $s_solver), unsupervised: stop it first" >&2
    elif [ "$s_state" = running ] || [ "$s_state" = waiting ] || [ "$s_state" = stopping ]; then
      echo "kq7solver: already running in $dir (supervisor pid $o_pid, solver pid $s_solver)" >&2
    else
      echo "kq7solver: another start is under way in $dir${o_pid:+ (pid $o_pid)}" >&2
    fi
    exit 1
  fi
  sup=""
  # A stop during the start ends it (and the supervisor, once started).
  trap 'abort_start' TERM
  if [ -z "$now_flag" ] && ! vm_listed; then
    if [ "$wait_s" = forever ]; then
      echo "kq7solver: waiting for the robot program ($vm) to be listed by ps, as long as it takes"
      note "start in $dir waits for the robot program ($vm), as long as it takes"
    else
      echo "kq7solver: waiting up to $wait_s s for the robot program ($vm) to be listed by ps (--now starts at once)"
    fi
    i=0
    while { [ "$wait_s" = forever ] || [ "$i" -lt "$wait_s" ]; } && ! vm_listed; do
      sleep 1
      i=$((i + 1))
    done
    if ! vm_listed; then
      if off_controller; then
        echo "kq7solver: $vm not listed after $wait_s s: starting anyway (off the controller: run a dummy $vm here first, or use --now; see README.txt)"
      else
        echo "kq7solver: $vm not listed after $wait_s s: starting anyway; the solver will not lower the robot program's priority"
      fi
    fi
  fi
  clear_command
  # The last run's logs are kept, not wiped by the new solver.
  if [ -s kq7_out.rtf ] || [ -s kq7_err.rtf ]; then
    keep_run
    echo "kq7solver: the logs of the last run are kept as kq7_out.rtf.1 and kq7_err.rtf.1"
  fi
  note "start in $dir: $solver_cmd"
  # Hang-up ignored (the solver and the supervisor survive the end of the
  # remote shell that started them), standard input from /dev/null. The
  # supervisor writes only through note: the shell's own words about its
  # children ("Killed") are not kept.
  trap '' HUP
  (supervise) </dev/null >/dev/null 2>&1 &
  sup=$!
  # Started once the solver has been executed (its command line is no
  # longer this script's); a supervisor that ends first says why in the log.
  clock
  end=$((cs + 1000))
  while [ "$cs" -lt "$end" ]; do
    read_lock
    if [ "$s_state" = running ] && [ "$o_pid" = "$sup" ] && [ -r "/proc/$s_solver/cmdline" ] &&
      [ "$(tr '\0' ' ' <"/proc/$s_solver/cmdline")" != "$(tr '\0' ' ' <"/proc/$sup/cmdline")" ]; then
      echo "kq7solver: started in $dir (supervisor pid $sup, solver pid $s_solver); check with: $0 status$dir_arg"
      exit 0
    fi
    kill -0 "$sup" 2>/dev/null || break
    nap
    clock
  done
  if kill -0 "$sup" 2>/dev/null; then
    echo "kq7solver: the solver did not start within 10 s; see $dir/kq7solver.log" >&2
  else
    echo "kq7solver: $(tail -n 1 kq7solver.log | cut -c21-)" >&2
  fi
  exit 1
}

abort_start() {
  if [ -n "$sup" ]; then
    kill -TERM "$sup" 2>/dev/null
    wait "$sup"
  fi
  owner
  if [ "$o_pid" = "$me" ]; then
    release
    note "start stopped by kq7solver.sh stop"
  elif take_over "start stopped by kq7solver.sh stop"; then
    release
  fi
  echo "kq7solver: the start was stopped by kq7solver.sh stop" >&2
  exit 1
}

# stop: TERM to the holder (the supervisor passes it on to the solver,
# which restores the robot program's priority on its way out; one deaf to
# TERM gets KILL 1 s later), or to a solver left without one (KILL after
# 1 s too); a lock with nothing left is removed. After 2 s whatever is left
# gets KILL: a stop takes 2.5 s at most.
stop() {
  sent="" killed="" said="kq7solver: not running in $dir"
  clock
  t0=$cs
  while [ -d "$lock" ] && [ "$cs" -lt $((t0 + 200)) ]; do
    read_lock
    if [ "$o_pid" != "$me" ] && holder_alive; then
      [ "$sent" = "$o_pid" ] || kill -TERM "$o_pid" 2>/dev/null
      sent=$o_pid
      said="kq7solver: stopped in $dir (supervisor pid $o_pid, solver pid $s_solver)"
    elif solver_alive; then
      if [ "$sent" != "$s_solver" ]; then
        kill -TERM "$s_solver" 2>/dev/null
        note "unsupervised solver $s_solver stopped by kq7solver.sh stop"
        t_term=$cs
      elif [ -z "$killed" ] && [ "$cs" -ge $((t_term + 100)) ]; then
        kill -KILL "$s_solver" 2>/dev/null
        killed=1
        note "unsupervised solver $s_solver ignored TERM for 1 s: killed"
      fi
      sent=$s_solver
      said="kq7solver: stopped the unsupervised solver (pid $s_solver)"
    elif [ "$o_n" -gt 0 ] || [ "$cs" -ge $((t0 + 150)) ]; then
      # (A lock without an owner record: a stop voids it after 1.5 s.)
      take_over "removed by kq7solver.sh stop: the lock of a run that ended without stopping" && release
    fi
    [ -d "$lock" ] || break
    nap
    clock
  done
  [ -d "$lock" ] && stop_late
  if [ -d "$lock" ]; then
    echo "kq7solver: $dir did not stop: the lock kq7solver.lock stays" >&2
    return 1
  fi
  echo "$said"
}

# stop_late: the lock is there after 2 s: its processes get KILL, and it is
# removed; one without an owner record (its start was killed at once) is
# removed too.
stop_late() {
  o_read=""
  read_lock
  left=""
  [ "$o_pid" != "$me" ] && holder_alive && left="supervisor $o_pid"
  solver_alive && left="${left:+$left and }solver $s_solver"
  if [ -z "$left" ]; then
    take_over "removed by kq7solver.sh stop: the lock of a run that ended without stopping" && release
    return
  fi
  echo "kq7solver: $dir did not stop within 2 s: killing $left" >&2
  [ "$o_pid" != "$me" ] && holder_alive && kill -KILL "$o_pid" 2>/dev/null
  solver_alive && kill -KILL "$s_solver" 2>/dev/null
  clock
  end=$((cs + 50))
  while [ "$cs" -lt "$end" ] && ! stale; do
    nap
    clock
  done
  take_over "killed by kq7solver.sh stop" && release
}

# not_running [WHY]: says so, with the log's last line; exit status 1.
not_running() {
  echo "kq7solver: not running in $dir${1:+ ($1)}"
  [ -f kq7solver.log ] && echo "last: $(tail -n 1 kq7solver.log)"
  exit 1
}

status() {
  check_folder
  [ -d "$lock" ] || not_running
  if ! await_owner; then
    [ -d "$lock" ] || not_running
    not_running "a start ended before it took the folder; the next start takes it over"
  fi
  read_state
  if ! holder_alive; then
    solver_alive || not_running "the run of pid $o_pid ended without stopping: a kill or a power loss; the next start takes over"
    echo "kq7solver: the solver runs in $dir without its supervisor (solver pid $s_solver, supervisor pid $o_pid gone): nothing restarts it; stop it, then start"
    exit 1
  fi
  case $s_state in
    '')
      echo "kq7solver: a start is under way in $dir (pid $o_pid)" ;;
    starting)
      echo "kq7solver: starting in $dir (pid $o_pid): the solver is not started yet" ;;
    stopping)
      echo "kq7solver: stopping in $dir (supervisor pid $o_pid)" ;;
    waiting)
      clock
      left=$((s_until - cs / 100))
      [ "$left" -lt 0 ] && left=0
      echo "kq7solver: waiting in $dir: the solver died too often; the next restart in $left s (supervisor pid $o_pid)" ;;
    running)
      if ! solver_alive; then
        echo "kq7solver: running in $dir, supervisor pid $o_pid; its solver (pid $s_solver) has just ended"
      else
        echo "kq7solver: running in $dir, solver pid $s_solver (supervisor pid $o_pid)"
        robot_program
      fi ;;
  esac
  echo "restarts: $s_restarts"
}

# robot_program: the solver's own answer, from the start-up lines of
# kq7_out.rtf: three lines, then "PID <n>" when it found the robot program.
robot_program() {
  case $(sed -n 3p kq7_out.rtf 2>/dev/null) in
    "Solve time "*) ;;
    *)
      echo "robot program: not looked up yet (the solver does about 1 s after its start)"
      return ;;
  esac
  vmpid=$(sed -n 's/^PID \([0-9]*\)$/\1/p;4q' kq7_out.rtf)
  if [ -n "$vmpid" ] && [ -d "/proc/$vmpid" ]; then
    echo "robot program: found, pid $vmpid"
  elif off_controller; then
    echo "robot program: ${vmpid:+found, pid $vmpid, which has ended since}${vmpid:-NOT found}: a trial off the controller (see README.txt), nothing to mend here"
  elif [ -n "$vmpid" ]; then
    echo "robot program: found, pid $vmpid, which has ended since: restart the solver"
  else
    echo "robot program: NOT found (started before $vm was listed?): its priority is not lowered during solves; restart with: $0 stop$dir_arg; $0 start$dir_arg"
  fi
}

cmd=${1:-}
[ $# -gt 0 ] && shift
now_flag=""
if [ "$cmd" = start ] && [ "${1:-}" = --now ]; then
  now_flag=1
  shift
fi
[ $# -le 1 ] || usage
dir=${1:-$here}
case "$cmd" in
  start | stop | status) ;;
  *) usage ;;
esac
cd "$dir" || exit 1
dir=$(pwd -P)
# DIR in the commands the script suggests, unless it is the script's folder.
dir_arg=""
[ "$dir" = "$here" ] || dir_arg=" $dir"
if [ -n "${KQ7_SOLVER_CMD:-}" ]; then
  solver_cmd=$KQ7_SOLVER_CMD
else
  # Beside the script, else in DIR (a copy of the script elsewhere, as an
  # init script, started with DIR).
  solver=$here/kq7solver
  [ -e "$solver" ] || [ ! -e "$dir/kq7solver" ] || solver=$dir/kq7solver
  case $solver in
    *"'"*) solver_cmd="'$(printf %s "$solver" | sed "s/'/'\\\\''/g")'" ;;
    *) solver_cmd="'$solver'" ;;
  esac
fi
"$cmd"
