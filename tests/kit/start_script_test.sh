#!/usr/bin/env bash
# The start script kq7solver.sh, run with busybox sh as on the controller,
# starting the real solver in a scratch folder beside a dummy robot program
# (a copy of sleep started as ./lms2012) and a stand-in ps that lists only
# that dummy in the controller's five columns. One case per run:
#
#   start_script_test.sh CASE SCRIPT SOLVER KQ7ROBOT [EMULATOR...]
#
# SCRIPT and SOLVER are copied (linked) into the folder; with an emulator
# command the script runs the solver through it (KQ7_SOLVER_CMD).
set -u
case_name=$1 script=$(realpath "$2") solver=$(realpath "$3") robot=$(realpath "$4")
shift 4
emulator=("$@")

w=$(mktemp -d)
kit=$w/kit
mkdir -p "$kit" "$w/bin"
cp "$script" "$kit/kq7solver.sh"
ln -s "$solver" "$kit/kq7solver"
vm=
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# sh_run ARGS...: the script in the kit folder, under busybox sh.
sh_run() {
  (cd "$kit" && PATH="$w/bin:$PATH" KQ7_SOLVER_CMD="${emulator[*]}${emulator[*]:+ }$kit/kq7solver" \
    busybox sh ./kq7solver.sh "$@")
}
source "$(dirname "$0")/start_script_lib.sh"
# field 1: the supervisor's pid; field 2: the solver's (from /proc).
field() {
  case $1 in
    1) kit_pids supervisor | head -n 1 ;;
    2) kit_pids solver | head -n 1 ;;
  esac
}
running() { [ -n "$1" ] && [ -d "/proc/$1" ] && ! grep -q '^State:.*Z' "/proc/$1/status" 2>/dev/null; }
nice_of() { awk '{ print $19 }' "/proc/$1/stat"; }
robot_run() { "$robot" --plain --dir "$kit" --timeout 60 "$@"; }

cleanup() {
  local p
  for p in $(kit_pids script) $(kit_pids solver); do kill -KILL "$p" 2>/dev/null; done
  [ -n "$vm" ] && kill "$vm" 2>/dev/null
  rm -rf "$w"
}
trap cleanup EXIT

# The dummy robot program, and a ps that lists it alone (its pid in
# $w/vm.pid; none listed without that file).
start_vm() {
  cp /bin/sleep "$kit/lms2012"
  (cd "$kit" && exec ./lms2012 600) &
  vm=$!
  for _ in $(seq 50); do
    [ "$(readlink "/proc/$vm/exe" 2>/dev/null)" = "$kit/lms2012" ] && break
    sleep 0.1
  done
  echo "$vm" >"$w/vm.pid"
}
cat >"$w/bin/ps" <<EOF
#!/bin/sh
vm=\$(cat "$w/vm.pid" 2>/dev/null)
busybox ps -o pid,user,vsz,stat,args | grep -E "^ *(PID|\${vm:-none}) "
EOF
chmod +x "$w/bin/ps"

# wait_for TEXT FILE: up to 30 s for a line matching TEXT in FILE.
wait_for() {
  for _ in $(seq 300); do
    grep -q "$1" "$2" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# wait_pid_change OLD: up to 30 s for another solver than OLD to run.
wait_pid_change() {
  for _ in $(seq 300); do
    local p
    p=$(field 2)
    [ -n "$p" ] && [ "$p" != "$1" ] && running "$p" && return 0
    sleep 0.1
  done
  return 1
}

# expect_status PATTERN...: each pattern matches a line of status's output.
expect_status() {
  local out p
  out=$(sh_run status)
  for p in "$@"; do
    grep -qE "$p" <<<"$out" ||
      fail "status lacks /$p/: $(tr '\n' '|' <<<"$out"); kq7_out.rtf: $(head -n 4 "$kit/kq7_out.rtf" | tr '\n' '|'); kq7solver.log: $(tr '\n' '|' <"$kit/kq7solver.log")"
  done
}

started() {
  start_vm
  sh_run start >"$w/start.out" 2>&1 || fail "start failed: $(cat "$w/start.out")"
  wait_for '^Solve time' "$kit/kq7_out.rtf" || fail "the solver wrote no start-up lines"
}

case $case_name in
  start)
    # A stale solve command is answered 1 before the solver starts; the
    # solver answers a ping; status names both processes and the dummy.
    printf '4\r' >"$kit/kq7cmd.rtf"
    printf 'stale readings\r' >"$kit/kq7dat.rtf"
    started
    grep -q 'cleared the command 4' "$w/start.out" || fail "no word of the cleared command: $(cat "$w/start.out")"
    robot_run ping >/dev/null || fail "no answer to a ping"
    # A served request would have added its lines (readings, the cube, the
    # answer) after the four start-up lines.
    [ "$(sed -n '5,$p' "$kit/kq7_out.rtf")" = "" ] || fail "the stale command was served: $(tr '\n' '|' <"$kit/kq7_out.rtf")"
    [ "$(cat "$kit/kq7dat.rtf")" = $'stale readings\r' ] || fail "the data file was touched"
    expect_status "^kq7solver: running in $kit, solver pid $(field 2) \(supervisor pid $(field 1)\)$" \
      "^robot program: found, pid $vm$" "^restarts: 0$"
    [ "$(readlink "/proc/$(field 2)/fd/0")" = /dev/null ] || fail "solver's standard input is not /dev/null"
    # The emulator catches every signal for its guest, so its own mask says
    # nothing; the hangup case shows the behaviour there.
    if [ ${#emulator[@]} -eq 0 ]; then
      ign=$(sed -n 's/^SigIgn:\t//p' "/proc/$(field 2)/status")
      (( 16#$ign & 1 )) || fail "hang-up not ignored by the solver (SigIgn $ign)"
    fi
    # An odd command is left alone.
    sh_run stop >/dev/null
    printf '3\r' >"$kit/kq7cmd.rtf"
    sh_run start >"$w/start2.out" 2>&1
    grep -q cleared "$w/start2.out" && fail "an odd command was cleared"
    [ "$(cat "$kit/kq7cmd.rtf")" = $'3\r' ] || fail "the odd command was changed"
    ;;

  second-start)
    started
    sup=$(field 1) spid=$(field 2)
    if sh_run start >"$w/second.out" 2>&1; then fail "a second start succeeded"; fi
    grep -q "already running" "$w/second.out" || fail "no reason given: $(cat "$w/second.out")"
    [ "$(field 1) $(field 2)" = "$sup $spid" ] || fail "the processes changed"
    running "$spid" || fail "the first solver is gone"
    # With its supervisor killed, the solver still blocks a start; stop ends it.
    kill -KILL "$sup"
    for _ in $(seq 50); do running "$sup" || break; sleep 0.1; done
    if sh_run start --now >"$w/orphan.out" 2>&1; then fail "a start beside an unsupervised solver succeeded"; fi
    grep -q "still runs" "$w/orphan.out" || fail "no reason given: $(cat "$w/orphan.out")"
    sh_run stop >"$w/stop.out" 2>&1
    grep -q "stopped the unsupervised solver" "$w/stop.out" || fail "stop: $(cat "$w/stop.out")"
    running "$spid" && fail "the unsupervised solver still runs after stop"
    ;;

  hangup)
    # The starter in a process group of its own, hung up after the start as
    # a terminal would be: the solver and its supervisor stay.
    start_vm
    setsid bash -c "$(declare -f sh_run); $(declare -p w kit emulator); sh_run start; sleep 600" >"$w/start.out" 2>&1 &
    wait_for '^Solve time' "$kit/kq7_out.rtf" || fail "no start"
    sup=$(field 1) spid=$(field 2)
    pgid=$(ps -o pgid= -p "$sup" | tr -d ' ')
    kill -HUP -- "-$pgid"
    sleep 1
    running "$sup" || fail "the supervisor died with the hang-up"
    running "$spid" || fail "the solver died with the hang-up"
    [ "$(field 2)" = "$spid" ] || fail "the solver was restarted"
    robot_run ping >/dev/null || fail "no answer to a ping after the hang-up"
    ;;

  restart)
    # A death by a signal: the logs of that run kept, a note with the time
    # and the signal, a new solver that answers.
    started
    robot_run sim --moves 4:1 >/dev/null || fail "no solve before the kill"
    old_out=$(cat "$kit/kq7_out.rtf")
    spid=$(field 2)
    kill -SEGV "$spid"
    wait_pid_change "$spid" || fail "no restart after SIGSEGV"
    [ "$(cat "$kit/kq7_out.rtf.1")" = "$old_out" ] || fail "kq7_out.rtf.1 is not the log of the run that died"
    [ -f "$kit/kq7_err.rtf.1" ] || fail "no kq7_err.rtf.1"
    grep -qE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} solver died by signal 11 \(SEGV\); its logs kept as kq7_out.rtf.1 and kq7_err.rtf.1$' \
      "$kit/kq7solver.log" || fail "no note of the death: $(cat "$kit/kq7solver.log")"
    wait_for "solver started, pid $(field 2) (restart 1)$" "$kit/kq7solver.log" || fail "no note of the restart: $(cat "$kit/kq7solver.log")"
    wait_for '^Solve time' "$kit/kq7_out.rtf" || fail "the new solver wrote no start-up lines"
    robot_run ping >/dev/null || fail "no answer from the restarted solver"
    expect_status "^restarts: 1$" "^robot program: found, pid $vm$"
    ;;

  restart-limit)
    # At most KQ7_RESTARTS restarts within KQ7_RESTART_WINDOW seconds: the
    # next waits for the window.
    export KQ7_RESTARTS=2 KQ7_RESTART_WINDOW=10
    started
    for k in 1 2; do
      spid=$(field 2)
      kill -KILL "$spid"
      wait_pid_change "$spid" || fail "no restart $k"
    done
    spid=$(field 2)
    t0=$(date +%s)
    kill -KILL "$spid"
    wait_for 'restarts within 10 s: waiting' "$kit/kq7solver.log" || fail "no word of the wait: $(cat "$kit/kq7solver.log")"
    sleep 2
    running "$(field 2)" && [ "$(field 2)" != "$spid" ] && fail "restarted at once"
    wait_pid_change "$spid" || fail "no restart after the wait"
    [ $(($(date +%s) - t0)) -ge 5 ] || fail "the third restart came within $(($(date +%s) - t0)) s"
    expect_status "^restarts: 3$"
    # stop ends a supervisor that waits for the window at once. (The first
    # two restarts have left the window by now: one more restart, then the
    # wait.)
    spid=$(field 2)
    kill -KILL "$spid"
    wait_pid_change "$spid" || fail "no restart 4"
    kill -KILL "$(field 2)"
    for _ in $(seq 100); do
      [ "$(grep -c 'restarts within 10 s: waiting' "$kit/kq7solver.log")" -ge 2 ] && break
      sleep 0.1
    done
    [ "$(grep -c 'restarts within 10 s: waiting' "$kit/kq7solver.log")" -ge 2 ] || fail "no second wait: $(cat "$kit/kq7solver.log")"
    t0=$(date +%s)
    sh_run stop >/dev/null
    [ $(($(date +%s) - t0)) -le 3 ] || fail "stop took $(($(date +%s) - t0)) s"
    grep -q "supervision stopped by kq7solver.sh stop" "$kit/kq7solver.log" || fail "no note of the stop"
    running "$(field 1)" && fail "the supervisor still runs"
    ;;

  unknown-command)
    # Response 9 ends the solver with status 1: not restarted.
    started
    spid=$(field 2)
    robot_run send 8 >/dev/null
    for _ in $(seq 100); do running "$(field 1)" || break; sleep 0.1; done
    running "$(field 1)" && fail "the supervisor still runs"
    running "$spid" && fail "the solver still runs"
    grep -q "ended with status 1 (see kq7_err.rtf): not restarted" "$kit/kq7solver.log" || fail "no note: $(cat "$kit/kq7solver.log")"
    grep -c "solver started" "$kit/kq7solver.log" | grep -qx 1 || fail "restarted"
    out=$(sh_run status)
    [ $? -eq 1 ] || fail "status does not fail when not running"
    grep -q "^kq7solver: not running" <<<"$out" || fail "status: $out"
    # The next start keeps the logs that say why.
    sh_run start --now >/dev/null
    grep -q "ERROR: unrecognised command" "$kit/kq7_err.rtf.1" || fail "the error log was not kept at the next start"
    ;;

  stop)
    # stop during a search: the dummy back at priority 0, nothing left.
    started
    sup=$(field 1) spid=$(field 2)
    robot_run sim --seed 1 >/dev/null 2>&1 &
    sim=$!
    for _ in $(seq 300); do [ "$(nice_of "$vm")" = 19 ] && break; sleep 0.1; done
    [ "$(nice_of "$vm")" = 19 ] || fail "the search never lowered the dummy"
    sh_run stop >"$w/stop.out" || fail "stop failed: $(cat "$w/stop.out")"
    kill "$sim" 2>/dev/null
    if [ "$(id -u)" = 0 ]; then
      [ "$(nice_of "$vm")" = 0 ] || fail "the dummy stays at priority $(nice_of "$vm")"
    else
      echo "not root: priority 0 cannot be restored from 19; not checked"
    fi
    running "$sup" && fail "the supervisor still runs"
    running "$spid" && fail "the solver still runs"
    [ -e "$kit/kq7solver.lock" ] && fail "the lock stays"
    grep -q "stopped by kq7solver.sh stop" "$kit/kq7solver.log" || fail "no note of the stop"
    out=$(sh_run status)
    grep -q "^kq7solver: not running" <<<"$out" || fail "status after stop: $out"
    ;;

  status-not-found)
    # Started at once, before the robot program: status says it was not found.
    sh_run start --now >"$w/start.out" 2>&1 || fail "start --now failed"
    grep -q waiting "$w/start.out" && fail "start --now waited"
    wait_for '^Solve time' "$kit/kq7_out.rtf" || fail "no start-up lines"
    expect_status "^kq7solver: running" "^robot program: NOT found" "^restarts: 0$"
    ;;

  wait-for-vm)
    # start waits for ./lms2012 (and says so), then finds it; with nothing
    # listed it gives up after KQ7_WAIT seconds and starts all the same.
    (sleep 2; start_vm; sleep 600) &
    starter=$!
    KQ7_WAIT=20 sh_run start >"$w/start.out" 2>&1
    vm=$(cat "$w/vm.pid")
    grep -q "waiting up to 20 s for the robot program" "$w/start.out" || fail "no word of the wait: $(cat "$w/start.out")"
    wait_for '^Solve time' "$kit/kq7_out.rtf"
    expect_status "^robot program: found, pid $vm$"
    sh_run stop >/dev/null
    kill "$starter" "$vm" 2>/dev/null
    vm=
    t0=$(date +%s)
    rm "$w/vm.pid"
    KQ7_WAIT=2 sh_run start >"$w/start2.out" 2>&1
    [ $(($(date +%s) - t0)) -ge 2 ] || fail "did not wait"
    grep -q "not listed after 2 s: starting anyway" "$w/start2.out" || fail "no word: $(cat "$w/start2.out")"
    wait_for '^Solve time' "$kit/kq7_out.rtf"
    expect_status "^robot program: NOT found"
    ;;

  command-reader)
    # The script's reader of the command file, by the solver's rule for
    # numbers (number_text.h): white space skipped, a sign, digits, the rest
    # ignored, nothing beyond an int. Each spelling: what it reads, and
    # whether it is a command (even) that the crash guard and the start's
    # check of a left command both take. The functions are the script's
    # own, taken from it and run by busybox sh.
    funcs=$(sed -n '/^command_in() {/,/^}/p; /^pending() {/,/^}/p' "$kit/kq7solver.sh")
    [ -n "$funcs" ] || fail "command_in or pending not found in the script"
    while IFS='|' read -r spelt reads command; do
      printf -- "$spelt" >"$kit/kq7cmd.rtf"
      got=$(cd "$kit" && busybox sh -c "$funcs"'
        printf "%s|" "$(command_in kq7cmd.rtf)"; pending')
      [ "$got" = "$reads|$command" ] || fail "'$spelt' read as '$got', the solver reads '$reads|$command'"
    done <<'EOF'
4|4|4
+4|4|4
 4|4|4
4\r\n|4|4
\t\n\v\f\r 6\r|6|6
04|4|4
0000000000000000000006|6|6
4x|4|4
4 6|4|4
3\r|3|
-0|0|0
-4|-4|-4
2147483646|2147483646|2147483646
2147483648||
-2147483648|-2147483648|-2147483648
-2147483650||
99999999999999999998||
||
x4||
+||
- 4||
+-4||
.4||
EOF
    # The start's check by the same reader: "+4" left is cleared as 4.
    printf '+4\r' >"$kit/kq7cmd.rtf"
    sh_run start --now >"$w/start.out" 2>&1
    grep -q 'cleared the command 4 left' "$w/start.out" || fail "+4 not cleared: $(cat "$w/start.out")"
    [ "$(cat "$kit/kq7cmd.rtf")" = $'1\r' ] || fail "kq7cmd.rtf holds $(cat "$kit/kq7cmd.rtf")"
    ;;

  *)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac

sh_run stop >/dev/null 2>&1
[ $status -eq 0 ] && echo "ok: $case_name"
exit $status
