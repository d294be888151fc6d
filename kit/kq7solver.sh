#!/bin/sh
# Starts, stops and watches the cube solver on the robot's controller.
#
#   kq7solver.sh start [--now] [DIR]   start the solver in DIR, supervised
#   kq7solver.sh stop [DIR]            stop it (the robot program's priority is restored)
#   kq7solver.sh status [DIR]          running or not, pids, robot program found, restarts
#
# DIR is the robot program's working folder, where it reads and writes
# kq7cmd.rtf and kq7dat.rtf; by default the folder of this script.
# Plain POSIX sh: it runs under the controller's busybox shell.
#
# Files in DIR besides the solver's own: kq7solver.pid (supervisor pid,
# solver pid, restarts) and kq7solver.log (starts, deaths, restarts, stops).
#
# Environment (for tests and the development machine):
#   KQ7_SOLVER_CMD       command that runs the solver (default: DIR of this
#                        script/kq7solver), e.g. "qemu-arm -cpu arm926 ./kq7solver"
#   KQ7_WAIT             seconds start waits for ./lms2012 to be listed (30)
#   KQ7_RESTARTS         restarts allowed within KQ7_RESTART_WINDOW (3)
#   KQ7_RESTART_WINDOW   seconds (60)

here=$(cd "$(dirname "$0")" && pwd)
vm=./lms2012

usage() {
  echo "usage: $0 start [--now] [DIR] | stop [DIR] | status [DIR]" >&2
  exit 2
}

now() { date '+%Y-%m-%d %H:%M:%S'; }

# A tenth of a second where sleep takes fractions, else a second.
nap() { sleep 0.1 2>/dev/null || sleep 1; }

# note TEXT: one line in the supervision log.
note() { echo "$(now) $*" >>"$dir/kq7solver.log"; }

# alive PID: PID runs and is this script (a start or its supervisor) or the
# solver; a pid left in the file by a run long gone may belong to anything.
alive() {
  [ -n "$1" ] && [ -r "/proc/$1/cmdline" ] || return 1
  tr '\0' ' ' <"/proc/$1/cmdline" 2>/dev/null | grep -q kq7solver
}

# pid_field N: line N of the pid file (1 supervisor, 2 solver, 3 restarts).
pid_field() { sed -n "${1}p" "$dir/kq7solver.pid" 2>/dev/null; }

# vm_listed: ps lists a process ./lms2012 (the first word of its COMMAND
# column, wherever the header puts that column: the controller's busybox
# prints PID USER VSZ STAT COMMAND, others PID USER COMMAND). The solver
# looks the robot program up once, at its start, by its own rule; this only
# waits for it.
vm_listed() {
  ps 2>/dev/null | {
    set -f
    read -r header || exit 1
    col=0
    n=0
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

# clear_command: a command left in kq7cmd.rtf (an even number) would be
# served 1 s after the solver starts, on whatever readings the data file
# holds. Replaced by 1, an odd number as the solver's own answer would be.
clear_command() {
  [ -f kq7cmd.rtf ] || return 0
  first=$(tr '\r\n\t' '   ' <kq7cmd.rtf | sed -n 's/^ *[-+]\{0,1\}\([0-9]*[02468]\)\([^0-9].*\)\{0,1\}$/\1/p')
  if [ -n "$first" ]; then
    printf '1\r' >kq7cmd.rtf
    echo "kq7solver: cleared the command $first left in kq7cmd.rtf"
    note "cleared the command $first left in kq7cmd.rtf"
  fi
}

# ---- the supervisor: runs in the background, detached from the terminal

supervise() {
  read -r self _ </proc/self/stat
  restarts=0
  recent=""   # start times (seconds) of the restarts within the window
  spid=""
  sleeper=""
  stopping=""
  trap 'stopping=1; [ -n "$spid" ] && kill -TERM "$spid" 2>/dev/null; [ -n "$sleeper" ] && kill "$sleeper" 2>/dev/null' TERM INT
  max=${KQ7_RESTARTS:-3}
  window=${KQ7_RESTART_WINDOW:-60}
  while :; do
    # The solver without arguments writes kq7_out.rtf and kq7_err.rtf.
    # shellcheck disable=SC2086
    $solver_cmd </dev/null &
    spid=$!
    # A stop that came before spid was known.
    [ -n "$stopping" ] && kill -TERM "$spid" 2>/dev/null
    printf '%s\n%s\n%s\n' "$self" "$spid" "$restarts" >kq7solver.pid.new && mv kq7solver.pid.new kq7solver.pid
    note "solver started, pid $spid"
    # wait returns early when a trapped signal arrives; the solver is then
    # still there (or not yet reaped).
    while :; do
      wait "$spid"
      st=$?
      kill -0 "$spid" 2>/dev/null || break
    done
    spid=""
    if [ -n "$stopping" ]; then
      note "solver stopped by kq7solver.sh stop"
      break
    fi
    if [ "$st" -le 128 ]; then
      # An unknown command is how the robot program ends the solver; a file
      # error would only repeat.
      note "solver ended with status $st (see kq7_err.rtf): not restarted"
      break
    fi
    sig=$((st - 128))
    name=$(kill -l "$sig" 2>/dev/null)
    mv -f kq7_out.rtf kq7_out.rtf.1 2>/dev/null
    mv -f kq7_err.rtf kq7_err.rtf.1 2>/dev/null
    restarts=$((restarts + 1))
    note "solver died by signal $sig${name:+ ($name)}; its logs kept as kq7_out.rtf.1 and kq7_err.rtf.1; restart $restarts"
    # At most $max restarts within $window seconds: wait for the oldest to
    # leave the window.
    t=$(date +%s)
    kept=""
    n=0
    for r in $recent; do
      if [ $((t - r)) -lt "$window" ]; then
        kept="$kept $r"
        n=$((n + 1))
      fi
    done
    recent=$kept
    if [ "$n" -ge "$max" ]; then
      set -- $recent
      pause=$(($1 + window - t))
      note "$n restarts within $window s: waiting $pause s"
      sleep "$pause" &
      sleeper=$!
      wait "$sleeper"
      sleeper=""
      if [ -n "$stopping" ]; then
        note "supervision stopped by kq7solver.sh stop"
        break
      fi
      t=$(date +%s)
    fi
    recent="$recent $t"
  done
  rm -f kq7solver.pid
}

# ---- commands

start() {
  if alive "$(pid_field 1)"; then
    echo "kq7solver: already running in $dir (supervisor pid $(pid_field 1), solver pid $(pid_field 2))" >&2
    exit 1
  fi
  # A solver whose supervisor was killed still answers the command file.
  if alive "$(pid_field 2)"; then
    echo "kq7solver: a solver of an earlier start still runs in $dir (pid $(pid_field 2)), unsupervised: stop it first" >&2
    exit 1
  fi
  rm -f kq7solver.pid
  # Created only if absent: of two starts at once, one goes on.
  if ! (set -C && echo "$$" >kq7solver.pid) 2>/dev/null; then
    echo "kq7solver: another start is under way in $dir" >&2
    exit 1
  fi
  if [ -z "$now_flag" ] && ! vm_listed; then
    wait_s=${KQ7_WAIT:-30}
    echo "kq7solver: waiting up to $wait_s s for the robot program ($vm) to be listed by ps (--now starts at once)"
    i=0
    while [ "$i" -lt "$wait_s" ] && ! vm_listed; do
      sleep 1
      i=$((i + 1))
    done
    if ! vm_listed; then
      echo "kq7solver: $vm not listed after $wait_s s: starting anyway; the solver will not lower the robot program's priority"
    fi
  fi
  clear_command
  # The logs of a run that ended with an error say why: kept, not wiped.
  if [ -s kq7_err.rtf ]; then
    mv -f kq7_out.rtf kq7_out.rtf.1 2>/dev/null
    mv -f kq7_err.rtf kq7_err.rtf.1
    echo "kq7solver: the logs of the last run are kept as kq7_out.rtf.1 and kq7_err.rtf.1"
  fi
  note "start in $dir: $solver_cmd"
  # Hang-up ignored (the solver and the supervisor survive the end of the
  # remote shell that started them), standard input from /dev/null, output
  # of the supervisor (and of an emulator) into its log.
  trap '' HUP
  (supervise) </dev/null >>kq7solver.log 2>&1 &
  sup=$!
  i=0
  while [ "$(pid_field 1)" != "$sup" ] && [ "$i" -lt 50 ]; do
    nap
    i=$((i + 1))
  done
  if [ "$(pid_field 1)" != "$sup" ]; then
    echo "kq7solver: the supervisor did not start; see $dir/kq7solver.log" >&2
    exit 1
  fi
  echo "kq7solver: started in $dir (supervisor pid $sup, solver pid $(pid_field 2)); check with: $0 status"
}

# term_and_wait PID: TERM to PID, then up to 15 s for it to end.
term_and_wait() {
  kill -TERM "$1"
  i=0
  while alive "$1" && [ "$i" -lt 150 ]; do
    nap
    i=$((i + 1))
  done
}

stop() {
  sup=$(pid_field 1)
  spid=$(pid_field 2)
  if ! alive "$sup"; then
    if alive "$spid"; then
      # Its supervisor is gone: TERM restores the priority all the same.
      term_and_wait "$spid"
      note "unsupervised solver $spid stopped by kq7solver.sh stop"
      echo "kq7solver: stopped the unsupervised solver (pid $spid)"
    else
      echo "kq7solver: not running in $dir"
    fi
    rm -f kq7solver.pid
    return 0
  fi
  # The supervisor passes TERM on to the solver, which restores the robot
  # program's priority on its way out.
  term_and_wait "$sup"
  if alive "$sup"; then
    echo "kq7solver: supervisor $sup did not stop within 15 s; killing it and the solver" >&2
    kill -KILL "$sup" 2>/dev/null
    alive "$spid" && kill -KILL "$spid" 2>/dev/null
    rm -f kq7solver.pid
    exit 1
  fi
  echo "kq7solver: stopped (solver pid $spid)"
}

status() {
  sup=$(pid_field 1)
  if ! alive "$sup"; then
    echo "kq7solver: not running in $dir"
    [ -f kq7solver.log ] && echo "last: $(tail -n 1 kq7solver.log)"
    exit 1
  fi
  spid=$(pid_field 2)
  if [ -z "$spid" ]; then
    echo "kq7solver: starting in $dir (waiting for the robot program)"
    exit 0
  fi
  echo "kq7solver: running in $dir, solver pid $spid (supervisor pid $sup)"
  # The solver writes its start-up lines at once after it has looked the
  # robot program up: three lines, then "PID <n>" when it was found.
  if [ "$(sed -n 3p kq7_out.rtf 2>/dev/null)" != "Solve time 3000ms" ]; then
    echo "robot program: not looked up yet (the solver starts within a few seconds)"
  else
    vmpid=$(sed -n 's/^PID \([0-9]*\)$/\1/p;4q' kq7_out.rtf)
    if [ -n "$vmpid" ]; then
      if [ -d "/proc/$vmpid" ]; then
        echo "robot program: found, pid $vmpid"
      else
        echo "robot program: found, pid $vmpid, which has ended since: restart the solver"
      fi
    else
      echo "robot program: NOT found (started before $vm was listed?): its priority is not lowered during solves; restart with: $0 stop; $0 start"
    fi
  fi
  echo "restarts: $(pid_field 3)"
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
dir=$(pwd)
solver_cmd=${KQ7_SOLVER_CMD:-$here/kq7solver}
"$cmd"
