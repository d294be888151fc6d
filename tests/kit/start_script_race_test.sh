#!/usr/bin/env bash
# The start script kq7solver.sh under busybox sh when things happen at once,
# round after round, with the invariants checked after each:
#   - never two solvers working in one folder (watched all along);
#   - stop returns within 3 s with status 0 and leaves nothing running; a
#     supervisor ends within a second of its TERM, even one that comes as
#     its restart pause begins;
#   - status agrees with /proc (the pids it names run, the ones it does not
#     name do not, its exit status);
#   - a request that kills the solver is served at most twice and its scan
#     is kept, however its number is spelt; the logs of every ended run are
#     kept (the last 5), and a crash loop that serves nothing keeps the
#     runs that served;
#   - a renamed copy of the script, or a symbolic link to it, knows its own
#     processes; a start killed right after making the lock leaves nothing
#     that blocks the next start or stop;
#   - every line of kq7solver.log is a dated note.
#
#   start_script_race_test.sh SCRIPT SOLVER [EMULATOR...]
#
# SOLVER is the real solver (run through EMULATOR when given); most rounds
# use a stand-in solver, a small sh script, which is enough there.
# KQ7_RACE_ONLY="section..." runs only those sections.
set -u
script=$(realpath "$1") solver=$(realpath "$2")
shift 2
emulator=("$@")
source "$(dirname "$0")/start_script_lib.sh"

w=$(mktemp -d)
mkdir -p "$w/bin"
status=0
round=""
failed=0 # failures of the current round
fail() {
  echo "FAIL${round:+ ($round)}: $*"
  status=1
  failed=$((failed + 1))
}
cleanup() {
  local k
  [ -n "${watcher:-}" ] && kill "$watcher" 2>/dev/null
  for k in "$w"/*/; do
    kit=${k%/}
    for p in $(kit_pids script) $(kit_pids solver); do kill -KILL "$p" 2>/dev/null; done
  done
  [ -n "${vm:-}" ] && kill "$vm" 2>/dev/null
  rm -rf "$w"
}
trap cleanup EXIT

# Stand-ins on PATH: ps lists the dummy robot program ($w/vm.pid) in the
# controller's five columns; date runs $w/date.offset seconds off and takes
# $w/date.delay seconds (a clock set back, a slow controller); with
# $w/date.term, once, it sends TERM to the supervisor while that stamps the
# note of its restart pause (the state already says waiting), so the signal
# lands as the pause begins.
cat >"$w/bin/ps" <<EOF
#!/bin/sh
vm=\$(cat "$w/vm.pid" 2>/dev/null)
busybox ps -o pid,user,vsz,stat,args | grep -E "^ *(PID|\${vm:-none}) "
EOF
cat >"$w/bin/date" <<EOF
#!/bin/sh
d=\$(cat "$w/date.delay" 2>/dev/null) && /bin/sleep "\$d"
if [ -f "$w/date.term" ] && read -r st _ <kq7solver.lock/state 2>/dev/null && [ "\$st" = waiting ] &&
  rm "$w/date.term" 2>/dev/null; then
  n=\$(ls kq7solver.lock | sed -n 's/^owner\.//p' | sort -n | tail -n 1)
  o=\$(readlink "kq7solver.lock/owner.\$n") o=\${o#*:}
  kill -TERM "\${o%%:*}"
fi
o=\$(cat "$w/date.offset" 2>/dev/null || echo 0)
exec /bin/date -d "@\$((\$(/bin/date +%s) + o))" "\$@"
EOF
# A sleep without fractions, as some busybox builds have.
mkdir -p "$w/bin-whole"
cat >"$w/bin-whole/sleep" <<'EOF'
#!/bin/sh
case $1 in *.*) echo "sleep: invalid number '$1'" >&2; exit 1 ;; esac
exec /bin/sleep "$@"
EOF
chmod +x "$w/bin/ps" "$w/bin/date" "$w/bin-whole/sleep"

# The stand-in solver: numbers its runs (kq7_out.rtf says "run N"), then
# per files in its folder: "die" (seconds) dies by KILL after that long,
# "deaf" ignores TERM; else it serves: 2 answered 1; 4 and 6 (a sign, white
# space and leading zeros allowed, as the solver reads them) counted in
# "served", killed by SEGV when the scan holds "crash", else answered 3.
standin=$w/standin
cat >"$standin" <<'EOF'
#!/bin/sh
n=$(($(cat runs 2>/dev/null || echo 0) + 1))
echo "$n" >runs
exec >kq7_out.rtf 2>kq7_err.rtf
printf 'run %s\nstand-in\nSolve time 1000ms\n' "$n"
[ -f deaf ] && trap '' TERM
if [ -f die ]; then
  /bin/sleep "$(cat die)"
  echo "$n" >>deaths
  kill -KILL $$
fi
while :; do
  /bin/sleep 0.05
  c=$(tr -d '\r\n\t ' <kq7cmd.rtf 2>/dev/null)
  c=${c#+}
  while [ "${c#0}" != "$c" ] && [ -n "${c#0}" ]; do c=${c#0}; done
  case $c in
    2) printf '1\r' >kq7cmd.rtf ;;
    4 | 6)
      echo "request" && echo "$n" >>served
      grep -q crash kq7dat.rtf && kill -SEGV $$
      printf '0\r' >kq7dat.rtf
      printf '3\r' >kq7cmd.rtf ;;
  esac
done
EOF

# new_kit NAME [real]: a folder with the script and the stand-in (or the
# real solver) as kq7solver; sets kit.
new_kit() {
  kit=$w/$1
  rm -rf "$kit"
  mkdir -p "$kit"
  cp "$script" "$kit/kq7solver.sh"
  if [ "${2:-}" = real ]; then ln -s "$solver" "$kit/kq7solver"; else cp "$standin" "$kit/kq7solver"; fi
  chmod +x "$kit/kq7solver"
  solver_cmd=""
  [ "${2:-}" = real ] && [ ${#emulator[@]} -gt 0 ] && solver_cmd="${emulator[*]} '$kit/kq7solver'"
}

# sh_run ARGS...: the script in $kit under busybox sh; output in $w/out,
# status in rc.
sh_run() {
  (cd "$kit" && PATH="$w/bin:$PATH" KQ7_SOLVER_CMD="$solver_cmd" busybox sh ./kq7solver.sh "$@") >"$w/out" 2>&1
  rc=$?
}
count() { "$@" | wc -w; }

# The watcher: two solvers in one folder at any moment is a failure.
watch_solvers() {
  while :; do
    kit_procs "$w/*" | awk -F'\t' '{ split($1, f, " "); r[f[1]] = f[3]; p[f[1]] = f[2]; d[f[1]] = $2 }
      END { for (i in r) if (r[i] == "solver" && r[p[i]] != "solver") n[d[i]]++
            for (k in n) if (n[k] > 1) print n[k] " solvers in " k }' >>"$w/violations"
    /bin/sleep 0.1
  done
}
watch_solvers &
watcher=$!

# stop_ok: stop returns within 3 s with status 0 and leaves nothing running.
stop_ok() {
  local t0 t1
  t0=$(date +%s%N)
  (cd "$kit" && PATH="${stop_path:-$w/bin}:$PATH" KQ7_SOLVER_CMD="$solver_cmd" timeout 20 busybox sh ./kq7solver.sh stop) >"$w/stop.out" 2>&1
  rc=$?
  t1=$(date +%s%N)
  [ "$rc" = 0 ] || fail "stop ended with status $rc: $(cat "$w/stop.out")"
  no_shell_error "$w/stop.out"
  [ $(((t1 - t0) / 1000000)) -le "${stop_ms:-3000}" ] || fail "stop took $(((t1 - t0) / 1000000)) ms: $(cat "$w/stop.out")"
  sleep 0.2
  kit_snapshot
  [ -z "$k_sup$k_solver$k_script" ] ||
    fail "running after stop: $(for p in $k_sup $k_solver $k_script; do tr '\0' ' ' <"/proc/$p/cmdline"; echo; done)"
}

# no_shell_error FILE: the script's output holds no word of the shell's own
# (a file that vanished between a test and a read).
no_shell_error() {
  ! grep -qE "can't open|can't create|^[^ ]*sh: " "$1" || fail "a shell error: $(tr '\n' '|' <"$1")"
}

# check_status: status against /proc, taken when /proc and the log are the
# same before and after it (else the moment was a change, and not judged).
check_status() {
  local before sup spid first log
  kit_snapshot
  log=$(cat "$kit/kq7solver.log" 2>/dev/null)
  before="$k_sup / $k_solver / $log"
  sh_run status
  no_shell_error "$w/out"
  kit_snapshot
  [ "$before" = "$k_sup / $k_solver / $(cat "$kit/kq7solver.log" 2>/dev/null)" ] || return 0
  sup=$k_sup spid=$k_solver
  first=$(grep '^kq7solver: ' "$w/out" | grep -v 'warning:' | head -n 1)
  local say="status (exit $rc) says: $(tr '\n' '|' <"$w/out"); /proc: supervisor ${sup:-none}, solver ${spid:-none}"
  case $first in
    "kq7solver: running in $kit, solver pid "*)
      # Until a start returns, the supervisor it started is its child, and
      # the snapshot counts the start as the supervisor: the status names
      # the child.
      local named=${first##*(supervisor pid }
      named=${named%)}
      [ "$first" = "kq7solver: running in $kit, solver pid $spid (supervisor pid $named)" ] &&
        { [ "$named" = "$sup" ] || [ "$(ppid_of "$named")" = "$sup" ]; } && [ -n "$spid" ] && [ "$rc" = 0 ] ||
        fail "$say" ;;
    "kq7solver: not running in $kit"*)
      [ -z "$sup$spid" ] && [ "$rc" = 1 ] || fail "$say" ;;
    "kq7solver: waiting in $kit"*)
      [ -n "$sup" ] && [ -z "$spid" ] && [ "$rc" = 0 ] || fail "$say" ;;
    "kq7solver: the solver runs in $kit without its supervisor (solver pid $spid,"*)
      [ -z "$sup" ] && [ -n "$spid" ] && [ "$rc" = 1 ] || fail "$say" ;;
    "kq7solver: starting in $kit"* | "kq7solver: stopping in $kit"* | "kq7solver: running in $kit, supervisor pid $sup; its solver"* | "kq7solver: a start is under way"*)
      [ -n "$sup" ] && [ "$rc" = 0 ] || fail "$say" ;;
    *) fail "$say" ;;
  esac
  # This machine is not the controller: no restart advised for the robot
  # program's lookup.
  if [[ $(uname -m) != arm* ]] && grep '^robot program' "$w/out" | grep -q restart; then
    fail "a restart advised off the controller: $(grep '^robot program' "$w/out")"
  fi
  # The restarts it reports are the last one the log names.
  local said logged
  said=$(sed -n 's/^restarts: \([0-9]*\)$/\1/p' "$w/out")
  logged=$(sed -n '/ start in /h; /[ (]restart [0-9]*[);]*$/H; ${x;p}' <<<"$log" |
    sed -n 's/.*[ (]restart \([0-9]*\)[);]*$/\1/p' | tail -n 1)
  [ -z "$said" ] || [ "$said" = "${logged:-0}" ] || fail "status says restarts: $said, the log's last restart is ${logged:-none}"
}

# round_end: the log holds dated notes only; after a failed round the
# folder is cleared, so that one fault shows once.
round_end() {
  local bad
  bad=$(grep -vE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} ' "$kit/kq7solver.log" 2>/dev/null | head -n 3)
  [ -z "$bad" ] || fail "undated lines in kq7solver.log: $(tr '\n' '|' <<<"$bad")"
  [ ! -s "$w/violations" ] || { fail "$(sort -u "$w/violations" | tr '\n' '|')"; : >"$w/violations"; }
  if [ "$failed" -gt 0 ]; then
    kit_snapshot
    kill -KILL $k_sup $k_solver $k_script 2>/dev/null
    rm -rf "$kit"/kq7solver.lock "$kit"/kq7solver.log
    failed_rounds=$((failed_rounds + 1))
  fi
  failed=0
}
failed_rounds=0

# wait_until TENTHS COMMAND...: up to TENTHS tenths of a second for COMMAND.
wait_until() {
  local n=$1
  shift
  while ! "$@"; do
    [ "$n" -gt 0 ] || return 1
    n=$((n - 1))
    sleep 0.1
  done
}
says_waiting() { sh_run status && grep -q '^kq7solver: waiting in ' "$w/out"; }
runs_at_least() { [ "$(cat "$kit/runs" 2>/dev/null || echo 0)" -ge "$1" ]; }
gone() { [ ! -d "/proc/$1" ] || grep -q '^State:.*Z' "/proc/$1/status" 2>/dev/null; }
has_solver() { [ -n "$(kit_pids solver)" ]; }
no_solver() { [ -z "$(kit_pids solver)" ]; }
odd_command() { tr -d '\r' <"$kit/kq7cmd.rtf" | grep -qE '^[0-9]*[13579]$'; }
lines_in() { [ "$(cat "$kit/$2" 2>/dev/null | wc -l)" -ge "$1" ]; }

# two_starts: two starts of the kit at the same moment (output in
# $w/start.a and $w/start.b): exactly one goes on, and one solver runs.
two_starts() {
  local s starters="" n
  rm -f "$w/go"
  for s in a b; do
    (until [ -e "$w/go" ]; do :; done
     cd "$kit" && PATH="$w/bin:$PATH" KQ7_SOLVER_CMD="$solver_cmd" exec busybox sh ./kq7solver.sh start --now) >"$w/start.$s" 2>&1 &
    starters="$starters $!"
  done
  touch "$w/go"
  wait $starters
  n=$(cat "$w/start.a" "$w/start.b" | grep -c '^kq7solver: started')
  [ "$n" = 1 ] || fail "$n starts went on: $(cat "$w/start.a" "$w/start.b" | tr '\n' '|')"
  [ "$(count kit_pids solver)" = 1 ] || fail "$(count kit_pids solver) solvers run"
}

wanted() { [ -z "${KQ7_RACE_ONLY:-}" ] || [[ " $KQ7_RACE_ONLY " == *" $1 "* ]]; }
t_start=$(date +%s)

# ---- two starts at the same moment: one goes on, the other says why.
if wanted two-starts; then
  for kind in real standin; do
    new_kit "two-$kind" "${kind/standin/}"
    for i in $(seq "$([ $kind = real ] && echo 2 || echo 5)"); do
      round="two starts, $kind, $i"
      two_starts
      [ $((i % 3)) = 1 ] && check_status
      stop_ok
      round_end
    done
  done
  # DIR holds neither protocol file here: a warning, not a refusal.
  round="two starts"
  grep -q "is this the robot program's working folder?" "$w/start.a" || fail "no warning about the folder: $(cat "$w/start.a")"
fi

# ---- stop while a start waits for the robot program, or has just begun.
if wanted stop-start; then
  new_kit stop-start real
  for i in $(seq 3); do
    round="stop during start $i"
    delay=0.$((RANDOM % 10))
    [ $((i % 2)) = 0 ] && now=--now || now=""
    (cd "$kit" && PATH="$w/bin:$PATH" KQ7_SOLVER_CMD="$solver_cmd" KQ7_WAIT=3 busybox sh ./kq7solver.sh start $now) >"$w/start.a" 2>&1 &
    starter=$!
    sleep "$delay"
    check_status
    stop_ok
    wait "$starter"
    sleep 0.2
    if grep -q '^kq7solver: not running' "$w/stop.out"; then
      stop_ok # the stop came before the start's claim
    else
      [ -z "$(kit_pids script)$(kit_pids solver)" ] || fail "the start went on after the stop: $(cat "$w/start.a")"
    fi
    round_end
  done
fi

# ---- the solver dies at once, again and again: stop at any moment, and
# right after a death, before the restart pause (a slow date widens that
# moment); status in every state; the pause never longer than the window,
# whatever the clock does.
if wanted stop-pause; then
  new_kit pause
  echo 0.3 >"$kit/die"
  for i in $(seq 3); do
    round="stop during the restarts $i"
    rm -f "$kit/deaths" "$kit/runs"
    if [ "$i" -le 1 ]; then
      echo 0.15 >"$w/date.delay"
      (cd "$kit" && PATH="$w/bin:$PATH" KQ7_RESTARTS=1 KQ7_RESTART_WINDOW=30 busybox sh ./kq7solver.sh start --now) >"$w/start.a" 2>&1
      wait_until 100 lines_in 2 deaths || fail "the stand-in did not die twice"
      stop_ok
      rm -f "$w/date.delay"
    else
      (cd "$kit" && PATH="$w/bin:$PATH" KQ7_RESTARTS=1 KQ7_RESTART_WINDOW=30 busybox sh ./kq7solver.sh start --now) >"$w/start.a" 2>&1
      # The clock set back a day once the first restart is under way.
      wait_until 50 runs_at_least 2
      echo -100000 >"$w/date.offset"
      for _ in $(seq $((RANDOM % 4))); do
        check_status
        sleep 0.$((RANDOM % 10))
      done
      wait_until 50 lines_in 2 deaths
      wait_until 50 says_waiting || fail "not waiting after two deaths: $(cat "$w/out")"
      check_status
      grep -q 'restart in [0-9]* s' "$w/out" && left=$(sed -n 's/.*restart in \([0-9]*\) s.*/\1/p' "$w/out") &&
        [ "$left" -le 30 ] || fail "a pause beyond the window: $(cat "$w/out")"
      stop_ok
      rm -f "$w/date.offset"
    fi
    for p in $(sed -n 's/.*waiting \([0-9]*\) s$/\1/p' "$kit/kq7solver.log"); do
      [ "$p" -le 30 ] || fail "a pause of $p s in a window of 30 s"
    done
    round_end
  done
  # The supervisor's TERM the moment its pause begins (the note just
  # written, the pause's sleep being started): it notes the stop and ends
  # within a second, never sleeping out the pause.
  for i in $(seq 4); do
    round="TERM as the pause begins $i"
    rm -f "$kit/deaths" "$kit/runs"
    : >"$kit/kq7solver.log"
    (cd "$kit" && PATH="$w/bin:$PATH" KQ7_RESTARTS=1 KQ7_RESTART_WINDOW=30 busybox sh ./kq7solver.sh start --now) >"$w/start.a" 2>&1
    touch "$w/date.term"
    wait_until 30 has_solver
    sup=$(kit_pids supervisor)
    wait_until 50 eval '[ ! -e "$w/date.term" ]' || fail "the pause never began"
    wait_until 10 gone "$sup" || fail "the supervisor still runs 1 s after its TERM"
    grep -q "supervision stopped by kq7solver.sh stop" "$kit/kq7solver.log" ||
      fail "kq7solver.log: $(tr '\n' '|' <"$kit/kq7solver.log")"
    stop_ok
    round_end
  done
  # A solver that ignores TERM, with its supervisor or without: stop still
  # ends everything within 3 s; with a sleep without fractions every nap is
  # a second, and the bound is 8 s (a count of naps would make it minutes).
  # Besides the time, the way (with a sleep that takes fractions): KILL 1 s
  # after TERM (the supervisor's, or the stop's for a solver without one),
  # never the stop's last resort after 2 s.
  rm -f "$kit/die"
  touch "$kit/deaf"
  for bin in "$w/bin" "$w/bin-whole:$w/bin" unsupervised; do
    round="a solver deaf to TERM, ${bin/#\//PATH /}"
    : >"$kit/kq7solver.log"
    (cd "$kit" && PATH="${bin/unsupervised/$w/bin}:$PATH" busybox sh ./kq7solver.sh start --now) >"$w/out" 2>&1
    wait_until 30 has_solver
    [ "$bin" = unsupervised ] && kill -KILL "$(kit_pids supervisor)"
    stop_path=${bin/unsupervised/$w/bin} stop_ms=$([ "$bin" = "$w/bin-whole:$w/bin" ] && echo 8000 || echo 3000) stop_ok
    [ "$bin" = "$w/bin-whole:$w/bin" ] && { round_end; continue; }
    ! grep -q "did not stop" "$w/stop.out" || fail "stop: $(cat "$w/stop.out")"
    if [ "$bin" = unsupervised ]; then
      grep -q "unsupervised solver [0-9]* ignored TERM for 1 s: killed" "$kit/kq7solver.log"
    else
      grep -q "solver stopped by kq7solver.sh stop" "$kit/kq7solver.log"
    fi || fail "kq7solver.log: $(tr '\n' '|' <"$kit/kq7solver.log")"
    round_end
  done
  rm -f "$kit/deaf"
fi

# ---- a request that kills the solver: served twice at most, then cleared
# with its scan kept, in any spelling the solver reads as that request; the
# logs of every run are kept, the last 5.
if wanted crash; then
  new_kit crash
  printf '3\r' >"$kit/kq7cmd.rtf"
  : >"$kit/kq7dat.rtf"
  sh_run start --now
  grep -q "working folder" "$w/out" && fail "a warning about a folder that holds the protocol files"
  spellings=($'4\r' $'+4\r')
  for i in 1 2; do
    round="crashing request $i"
    wait_until 30 has_solver
    wait_until 30 lines_in 3 kq7_out.rtf
    check_status
    grep -q "not looked up yet" "$w/out" && fail "the stand-in's start-up lines were not read: $(cat "$w/out")"
    grep -q "restart" <<<"$(grep '^robot program' "$w/out")" && fail "a restart advised off the controller: $(cat "$w/out")"
    : >"$kit/served"
    printf 'crash scan %s\r' "$i" >"$kit/kq7dat.rtf"
    printf '%s' "${spellings[i - 1]}" >"$kit/kq7cmd.rtf"
    wait_until 80 odd_command || fail "no answer within 8 s: $(tr '\r' ' ' <"$kit/kq7cmd.rtf")"
    [ "$(wc -l <"$kit/served")" -le 2 ] || fail "served $(wc -l <"$kit/served") times"
    grep -l "crash scan $i" "$kit"/kq7dat.rtf.[0-9] >/dev/null 2>&1 || fail "the scan was not kept"
    grep -q "scan kept as kq7dat.rtf.[0-9]" "$kit/kq7solver.log" || fail "no note of where the scan is"
    # The restarted solver serves the next request.
    wait_until 30 has_solver
    printf 'fine\r' >"$kit/kq7dat.rtf"
    printf '6\r' >"$kit/kq7cmd.rtf"
    wait_until 50 odd_command && [ "$(tr -d '\r' <"$kit/kq7cmd.rtf")" = 3 ] || fail "the next request was not answered"
    sh_run stop
    sh_run start --now
    round_end
  done
  # Every ended run's log kept, newest first, 5 at most.
  round="kept logs"
  wait_until 30 lines_in 1 kq7_out.rtf
  last=$(cat "$kit/runs")
  [ "$last" -ge 7 ] || fail "only $last runs"
  for k in 1 2 3 4 5; do
    [ "$(head -n 1 "$kit/kq7_out.rtf.$k" 2>/dev/null)" = "run $((last - k))" ] ||
      fail "kq7_out.rtf.$k is not the log of run $((last - k)): $(head -n 1 "$kit/kq7_out.rtf.$k" 2>&1)"
  done
  [ ! -e "$kit/kq7_out.rtf.6" ] || fail "more than 5 runs kept"
  stop_ok
  round_end
fi

# ---- a lock naming another folder's live processes (a power loss, pids
# reused): status, stop and start in folder A leave folder B alone.
if wanted stale; then
  new_kit other
  other=$kit
  sh_run start --now
  b_sup=$(kit_pids supervisor) b_solver=$(kit_pids solver)
  for i in 1 2; do
    round="stale pids $i"
    new_kit stale
    sh_run start --now
    wait_until 30 has_solver
    a_sup=$(kit_pids supervisor) a_solver=$(kit_pids solver)
    # The supervisor killed: the solver runs on unsupervised.
    kill -KILL "$a_sup"
    sleep 0.2
    check_status
    grep -q "without its supervisor" "$w/out" || fail "status: $(cat "$w/out")"
    kill -KILL "$a_solver"
    wait_until 30 no_solver
    # Whatever the script keeps, A's pids become B's.
    find "$kit" -type f ! -name 'kq7solver*.sh' ! -name kq7solver -exec sed -i \
      -e "s/\\b$a_sup\\b/$b_sup/g" -e "s/\\b$a_solver\\b/$b_solver/g" {} +
    check_status
    [ "$i" = 2 ] && stop_ok # round 1: the start takes the lock over, round 2: stop removes it
    kit=$other
    [ "$(kit_pids supervisor) $(kit_pids solver)" = "$b_sup $b_solver" ] || fail "folder B's processes were ended"
    kit=$w/stale
    sh_run start --now
    [ "$rc" = 0 ] || fail "the start was refused: $(cat "$w/out")"
    grep -q "ended without stopping" "$kit/kq7solver.log" || fail "no note of the lock left behind: $(cat "$kit/kq7solver.log")"
    stop_ok
    round_end
  done
  kit=$other
  stop_ok
fi

# ---- a solver that dies at once, again and again, serving nothing: the
# runs that served before stay among the kept ones, the newest death in .1.
if wanted crash-loop; then
  new_kit crash-loop
  round="a crash loop keeps the runs that served"
  printf '3\r' >"$kit/kq7cmd.rtf"
  : >"$kit/kq7dat.rtf"
  for k in 1 2; do
    sh_run start --now
    wait_until 30 lines_in 3 kq7_out.rtf
    printf '4\r' >"$kit/kq7cmd.rtf"
    wait_until 50 odd_command || fail "request $k not answered"
    sh_run stop
  done
  echo 0.1 >"$kit/die"
  (cd "$kit" && PATH="$w/bin:$PATH" KQ7_RESTARTS=20 busybox sh ./kq7solver.sh start --now) >"$w/out" 2>&1
  wait_until 100 lines_in 5 deaths || fail "the stand-in did not die 5 times: $(cat "$kit/deaths" 2>&1)"
  stop_ok
  rm -f "$kit/die"
  kept=$(for k in 1 2 3 4 5; do head -n 1 "$kit/kq7_out.rtf.$k" 2>/dev/null; done | tr '\n' ' ')
  # Runs 1 and 2 served; the loop's runs 3 on die (the start of run 3 kept
  # run 2, the last that served). Five deaths would push both out.
  for r in 1 2; do
    [[ " $kept" == *" run $r "* ]] || fail "run $r, which served, is no longer kept: $kept"
  done
  [ "$(head -n 1 "$kit/kq7_out.rtf.1" | tr -dc 0-9)" -gt 2 ] || fail "kq7_out.rtf.1 is not a run of the loop: $kept"
  grep -q "which served nothing either" "$kit/kq7solver.log" || fail "no note of a run kept in place of another"
  round_end
fi

# ---- the script under another name (as an init script): two starts,
# status (also through a symbolic link of a third name), one stop; one
# supervisor, one solver run, no death.
if wanted renamed; then
  round="the script as S50kq7solver"
  new_kit renamed
  mv "$kit/kq7solver.sh" "$kit/S50kq7solver"
  ln -s S50kq7solver "$kit/rc.kq7"
  kit_script=S50kq7solver
  for k in 1 2; do
    (cd "$kit" && PATH="$w/bin:$PATH" busybox sh ./S50kq7solver start --now) >"$w/start.$k" 2>&1
  done
  grep -q '^kq7solver: started' "$w/start.1" || fail "the first start: $(cat "$w/start.1")"
  grep -q '^kq7solver: already running' "$w/start.2" || fail "the second start: $(cat "$w/start.2")"
  wait_until 30 lines_in 3 kq7_out.rtf
  [ "$(count kit_pids supervisor) $(count kit_pids solver)" = "1 1" ] ||
    fail "supervisors $(kit_pids supervisor), solvers $(kit_pids solver)"
  for name in S50kq7solver rc.kq7; do
    (cd "$kit" && busybox sh "./$name" status) >"$w/out" 2>&1
    grep -q "^kq7solver: running in $kit, solver pid $(kit_pids solver) (supervisor pid $(kit_pids supervisor))$" "$w/out" ||
      fail "status through $name: $(cat "$w/out")"
  done
  (cd "$kit" && busybox sh ./S50kq7solver stop) >"$w/stop.out" 2>&1
  grep -q "^kq7solver: stopped in $kit (supervisor pid" "$w/stop.out" && [ "$(wc -l <"$w/stop.out")" = 1 ] ||
    fail "stop: $(cat "$w/stop.out")"
  sleep 0.2
  [ -z "$(kit_pids script)$(kit_pids solver)" ] || fail "running after stop"
  [ "$(cat "$kit/runs")" = 1 ] || fail "the solver ran $(cat "$kit/runs") times"
  [ "$(grep -c 'solver stopped by kq7solver.sh stop' "$kit/kq7solver.log")" = 1 ] && ! grep -q died "$kit/kq7solver.log" ||
    fail "kq7solver.log: $(tr '\n' '|' <"$kit/kq7solver.log")"
  kit_script=
  round_end
fi

# ---- a start killed between making the lock and its owner record (the test
# hook pauses it there): status says not running, and of two starts at once
# one takes the folder over; a stop removes such a lock within 3 s.
if wanted interrupted; then
  new_kit interrupted
  for next in starts stop; do
    round="a start killed at once, then $next"
    (cd "$kit" && PATH="$w/bin:$PATH" KQ7_TEST_CLAIM_PAUSE=30 exec setsid busybox sh ./kq7solver.sh start --now) >"$w/start.a" 2>&1 &
    starter=$!
    wait_until 30 test -d "$kit/kq7solver.lock" || fail "no lock made"
    kill -KILL -- "-$starter"
    wait "$starter" 2>/dev/null
    if [ $next = starts ]; then
      check_status
      grep -q "^kq7solver: not running" "$w/out" || fail "status: $(cat "$w/out")"
      two_starts
      [ "$(grep -c 'took over the lock .*(state no owner)' "$kit/kq7solver.log")" = 1 ] ||
        fail "kq7solver.log: $(tr '\n' '|' <"$kit/kq7solver.log")"
    fi
    stop_ok
    round_end
  done
fi

# ---- a solver that cannot be run is named at once; a folder with a space.
if wanted cannot-run; then
  new_kit "cannot run"
  round="cannot run"
  for case in missing not-executable no-interpreter; do
    case $case in
      missing) rm -f "$kit/kq7solver" ;;
      not-executable) chmod -x "$kit/kq7solver" ;;
      no-interpreter) printf '#!/nonexistent/sh\n' >"$kit/kq7solver" && chmod +x "$kit/kq7solver" ;;
    esac
    t0=$(date +%s)
    sh_run start --now
    [ "$rc" = 1 ] && grep -q "^kq7solver: could not run .*kq7solver.*: " "$w/out" || fail "$case: $(cat "$w/out")"
    [ $(($(date +%s) - t0)) -le 3 ] || fail "$case: $(($(date +%s) - t0)) s"
    [ -z "$(kit_pids script)$(kit_pids solver)" ] || fail "$case: something runs"
    check_status
    new_kit "cannot run"
  done
  round="a folder with a space"
  sh_run start --now
  wait_until 30 lines_in 3 kq7_out.rtf || fail "no solver: $(cat "$w/out")"
  check_status
  stop_ok
  round_end
fi

echo "$(($(date +%s) - t_start)) s, $failed_rounds rounds failed"
[ $status -eq 0 ] && echo "ok: the start script under races and crashes"
exit $status
