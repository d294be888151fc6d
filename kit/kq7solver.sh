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
# Its file "state" is one line, replaced atomically by the holder:
#   BOOT STATE HOLDER SOLVER RESTARTS UNTIL
#   starting  HOLDER (the start, then the supervisor) before a solver runs
#   running   SOLVER runs, RESTARTS so far
#   waiting   after too many deaths, for the restart window (UNTIL: seconds
#             since boot)
#   stopping  a stop arrived; the solver is being ended
# A lock whose holder and solver are both gone (a power loss, a kill) is
# stale: the next start or stop takes it over and says so in the log.
# A pid counts as ours only if /proc/<pid> shows this script or the solver
# running with DIR as its working folder.
#
# Files in DIR besides the solver's own: kq7solver.lock, kq7solver.log
# (starts, deaths, restarts, stops), and the kept runs: kq7_out.rtf.N and
# kq7_err.rtf.N (N = 1 newest .. 5), with kq7cmd.rtf.N and kq7dat.rtf.N when
# the solver died on a pending request.
#
# Environment (for tests and trials off the controller):
#   KQ7_SOLVER_CMD       shell command line that runs the solver (default: the
#                        kq7solver beside this script), e.g.
#                        "qemu-arm -cpu arm926 ./kq7solver"
#   KQ7_WAIT             seconds start waits for ./lms2012 to be listed (30)
#   KQ7_RESTARTS         restarts allowed within KQ7_RESTART_WINDOW (3)
#   KQ7_RESTART_WINDOW   seconds (60)

here=$(cd "$(dirname "$0")" && pwd -P)
vm=./lms2012
lock=kq7solver.lock
keep=5
me=$$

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

# ours PID: PID is this script or the solver, working in DIR.
ours() {
  case $1 in '' | - | *[!0-9]*) return 1 ;; esac
  [ "/proc/$1/cwd" -ef "$dir" ] || return 1
  case " $(tr '\0' ' ' <"/proc/$1/cmdline" 2>/dev/null)" in
    *[/\ ]kq7solver.sh\ * | *[/\ ]kq7solver\ *) return 0 ;;
  esac
  return 1
}

# ---- the lock and its state

read_state() {
  s_boot="" s_state="" s_holder="" s_solver="" s_restarts=0 s_until=""
  [ -f "$lock/state" ] &&
    read -r s_boot s_state s_holder s_solver s_restarts s_until <"$lock/state" 2>/dev/null
  return 0
}
# put_state STATE HOLDER SOLVER RESTARTS UNTIL
put_state() {
  echo "$boot $*" >"$lock/state.$me" 2>/dev/null && mv -f "$lock/state.$me" "$lock/state"
}
# stale (after read_state): nothing of that run is left.
stale() {
  [ "$s_boot" = "$boot" ] || return 0
  [ "$s_holder" != "$me" ] && ours "$s_holder" && return 1
  ours "$s_solver" && return 1
  return 0
}

# Takers of a lock, and its maker until the state is written, hold the
# mutex folder kq7solver.lock/busy.<boot>; one of a previous boot is void.
mutex() { echo "$lock/busy.$boot"; }

# claim: the lock for this process (state starting), or 1 with s_* telling
# who holds it.
claim() {
  for _ in 1 2 3; do
    if mkdir "$lock" 2>/dev/null; then
      mkdir "$(mutex)" 2>/dev/null || { read_state; return 1; }
      put_state starting "$me" - 0 -
      rmdir "$(mutex)"
      return 0
    fi
    # A lock being made gets its state at once; one without a state after
    # 2 s was left by a maker that died.
    clock
    end=$((cs + 200))
    while [ -d "$lock" ] && [ ! -f "$lock/state" ] && [ "$cs" -lt "$end" ]; do
      nap
      clock
    done
    [ -d "$lock" ] || continue
    take_over "took over the lock of a run that ended without stopping" && return 0
    return 1
  done
  return 1
}

# take_over TEXT: a stale lock becomes this process's (state starting);
# TEXT and the old state go to the log.
take_over() {
  read_state
  stale || return 1
  mkdir "$(mutex)" 2>/dev/null || return 1
  read_state
  if stale; then
    old="${s_state:-unfinished} ${s_holder:--} ${s_solver:--}"
    [ "$s_boot" = "$boot" ] || old="$old, before a reboot"
    put_state starting "$me" - 0 -
    rmdir "$(mutex)"
    note "$1 (state $old)"
    return 0
  fi
  rmdir "$(mutex)"
  return 1
}

# release: by the holder; the name goes at once, the contents after.
release() {
  rm -rf "$lock.$me"
  mv "$lock" "$lock.$me" 2>/dev/null && rm -rf "$lock.$me"
}

# ---- the kept runs

# keep_run: the logs of the run that ended become run 1 of the kept ones;
# older ones move up, beyond $keep they go.
keep_run() {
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

# pending: the even command in kq7cmd.rtf, if there is one.
pending() {
  [ -f kq7cmd.rtf ] && tr '\r\n\t' '   ' <kq7cmd.rtf |
    sed -n 's/^ *[-+]\{0,1\}\([0-9]*[02468]\)\([^0-9].*\)\{0,1\}$/\1/p'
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
  spid=- sleeper="" stopping=""
  trap 'stopping=1; put_state stopping "$me" "$spid" "$restarts" -; [ "$spid" != - ] && kill -TERM "$spid" 2>/dev/null; [ -n "$sleeper" ] && kill "$sleeper" 2>/dev/null' TERM
  restarts=0
  recent="" # uptimes of the restarts within the window
  max=${KQ7_RESTARTS:-3}
  window=${KQ7_RESTART_WINDOW:-60}
  put_state starting "$me" - 0 -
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
    # A stop that came before spid was known.
    [ -n "$stopping" ] && kill -TERM "$spid" 2>/dev/null
    [ -z "$stopping" ] && put_state running "$me" "$spid" "$restarts" -
    if [ "$restarts" -gt 0 ]; then note "solver started, pid $spid (restart $restarts)"; else note "solver started, pid $spid"; fi
    # wait returns early when a trapped signal arrives. A stopped solver
    # gets 1 s, then KILL; a zombie is no longer ours and is reaped.
    end=""
    while :; do
      if [ -n "$stopping" ] && ours "$spid"; then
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
    spid=-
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
      put_state waiting "$me" - "$restarts" $((t + pause))
      note "$n restarts within $window s: waiting $pause s"
      sleep "$pause" &
      sleeper=$!
      [ -n "$stopping" ] && kill "$sleeper" 2>/dev/null
      wait "$sleeper"
      sleeper=""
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

# died SIGNAL: the solver's logs kept; a request it died on is kept with
# its scan, and cleared when it killed the solver before.
died() {
  name=$(kill -l "$1" 2>/dev/null)
  cmd=$(pending)
  again=""
  [ -n "$cmd" ] && [ "$(pending_of kq7cmd.rtf.1)" = "$cmd" ] && cmp -s kq7dat.rtf kq7dat.rtf.1 && again=1
  keep_run
  text="solver died by signal $1${name:+ ($name)}; its logs kept as kq7_out.rtf.1 and kq7_err.rtf.1"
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
pending_of() { [ -f "$1" ] && tr '\r\n\t' '   ' <"$1" | sed -n 's/^ *\([-+]\{0,1\}[0-9]*\).*/\1/p'; }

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
    exit 1
  fi
  if ! claim; then
    case $s_state in
      running | waiting | stopping)
        if ours "$s_holder"; then
          echo "kq7solver: already running in $dir (supervisor pid $s_holder, solver pid $s_solver)" >&2
        else
          echo "kq7solver: a solver of an earlier start still runs in $dir (pid $s_solver), unsupervised: stop it first" >&2
        fi ;;
      *) echo "kq7solver: another start is under way in $dir${s_holder:+ (pid $s_holder)}" >&2 ;;
    esac
    exit 1
  fi
  sup=""
  # A stop during the start ends it (and the supervisor, once started).
  trap 'abort_start' TERM
  if [ -z "$now_flag" ] && ! vm_listed; then
    wait_s=${KQ7_WAIT:-30}
    echo "kq7solver: waiting up to $wait_s s for the robot program ($vm) to be listed by ps (--now starts at once)"
    i=0
    while [ "$i" -lt "$wait_s" ] && ! vm_listed; do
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
    read_state
    if [ "$s_state" = running ] && [ "$s_holder" = "$sup" ] && [ -r "/proc/$s_solver/cmdline" ] &&
      [ "$(tr '\0' ' ' <"/proc/$s_solver/cmdline")" != "$(tr '\0' ' ' <"/proc/$sup/cmdline")" ]; then
      echo "kq7solver: started in $dir (supervisor pid $sup, solver pid $s_solver); check with: $0 status"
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
  read_state
  if [ "$s_holder" = "$me" ]; then
    release
    note "start stopped by kq7solver.sh stop"
  elif take_over "start stopped by kq7solver.sh stop"; then
    release
  fi
  echo "kq7solver: the start was stopped by kq7solver.sh stop" >&2
  exit 1
}

# stop: TERM to the holder (the supervisor passes it on to the solver,
# which restores the robot program's priority on its way out), or to a
# solver left without one; a lock with nothing left is removed. At most 2 s,
# then KILL.
stop() {
  sent="" said="kq7solver: not running in $dir"
  clock
  t0=$cs
  while [ -d "$lock" ] && [ "$cs" -lt $((t0 + 200)) ]; do
    read_state
    if [ "$s_holder" != "$me" ] && ours "$s_holder"; then
      [ "$sent" = "$s_holder" ] || kill -TERM "$s_holder" 2>/dev/null
      sent=$s_holder
      said="kq7solver: stopped in $dir (supervisor pid $s_holder, solver pid $s_solver)"
    elif ours "$s_solver"; then
      if [ "$sent" != "$s_solver" ]; then
        kill -TERM "$s_solver" 2>/dev/null
        note "unsupervised solver $s_solver stopped by kq7solver.sh stop"
      fi
      sent=$s_solver
      said="kq7solver: stopped the unsupervised solver (pid $s_solver)"
    elif [ -n "$s_state" ] || [ "$cs" -ge $((t0 + 150)) ]; then
      take_over "removed by kq7solver.sh stop: the lock of a run that ended without stopping" && release
    fi
    [ -d "$lock" ] || break
    nap
    clock
  done
  if [ -d "$lock" ]; then
    read_state
    echo "kq7solver: $dir did not stop within 2 s: killing supervisor $s_holder and solver $s_solver" >&2
    for p in "$s_holder" "$s_solver"; do ours "$p" && [ "$p" != "$me" ] && kill -KILL "$p" 2>/dev/null; done
    nap
    take_over "killed by kq7solver.sh stop" && release
    return
  fi
  echo "$said"
}

status() {
  check_folder
  if [ ! -d "$lock" ]; then
    echo "kq7solver: not running in $dir"
    [ -f kq7solver.log ] && echo "last: $(tail -n 1 kq7solver.log)"
    exit 1
  fi
  read_state
  if [ -z "$s_state" ]; then
    echo "kq7solver: a start is under way in $dir"
    exit 0
  fi
  if ! ours "$s_holder"; then
    if ours "$s_solver"; then
      echo "kq7solver: the solver runs in $dir without its supervisor (solver pid $s_solver, supervisor pid $s_holder gone): nothing restarts it; stop it, then start"
    else
      echo "kq7solver: not running in $dir (the run of supervisor pid $s_holder ended without stopping: a kill or a power loss; the next start takes over)"
      [ -f kq7solver.log ] && echo "last: $(tail -n 1 kq7solver.log)"
    fi
    exit 1
  fi
  case $s_state in
    starting)
      echo "kq7solver: starting in $dir (pid $s_holder): the solver is not started yet" ;;
    stopping)
      echo "kq7solver: stopping in $dir (supervisor pid $s_holder)" ;;
    waiting)
      clock
      left=$((s_until - cs / 100))
      [ "$left" -lt 0 ] && left=0
      echo "kq7solver: waiting in $dir: the solver died too often; the next restart in $left s (supervisor pid $s_holder)" ;;
    running)
      if ! ours "$s_solver"; then
        echo "kq7solver: running in $dir, supervisor pid $s_holder; its solver (pid $s_solver) has just ended"
      else
        echo "kq7solver: running in $dir, solver pid $s_solver (supervisor pid $s_holder)"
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
    echo "robot program: NOT found (started before $vm was listed?): its priority is not lowered during solves; restart with: $0 stop; $0 start"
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
if [ -n "${KQ7_SOLVER_CMD:-}" ]; then
  solver_cmd=$KQ7_SOLVER_CMD
else
  case $here in
    *"'"*) solver_cmd="'$(printf %s "$here" | sed "s/'/'\\\\''/g")/kq7solver'" ;;
    *) solver_cmd="'$here/kq7solver'" ;;
  esac
fi
"$cmd"
