#!/usr/bin/env bash
# The whole system in about 15 s once built: builds the solver and the
# robot simulator, starts kq7solver in a scratch directory beside a dummy
# controller process, and lets the simulator (kq7robot sim) bring it a random
# cube, two bad scans and a cube with one corner twisted in place. Prints a
# summary, stops the solver and cleans up.
# KQ7_BUILD_DIR overrides the build directory (default: build/default);
# KQ7_DEMO_SEED fixes the random cube (default: a fresh one each run).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${KQ7_BUILD_DIR:-build/default}
case $build in /*) ;; *) build=$root/$build ;; esac
seed=${KQ7_DEMO_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}

bash scripts/deps.sh host
echo "== building the solver and the robot simulator in $build"
echo "   (the first build also produces the move tables: several minutes on a small machine)"
cmake --preset default -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target kq7solver kq7robot

work=$(mktemp -d)
vm_pid=
solver_pid=
cleanup() {
  for p in $solver_pid $vm_pid; do
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# The controller's virtual machine, played by a sleeping process started as
# ./lms2012, and a ps that lists processes in the controller's five columns.
cp /bin/sleep "$work/lms2012"
(cd "$work" && exec ./lms2012 3600) &
vm_pid=$!
mkdir "$work/bin"
printf '#!/bin/sh\nexec busybox ps -o pid,user,vsz,stat,args\n' >"$work/bin/ps"
chmod +x "$work/bin/ps"

echo "== starting kq7solver in $work (logs: kq7_out.rtf, kq7_err.rtf)"
(cd "$work" && PATH="$work/bin:$PATH" exec "$build/kq7solver") &
solver_pid=$!

robot=("$build/kq7robot" --dir "$work" --timeout 30)
"${robot[@]}" ping

summary=()
# run <title> <expected response> <sim options...>: one simulated solve.
run() {
  local title=$1 expect=$2
  shift 2
  echo
  echo "== $title"
  local status=0
  local t0 t1
  t0=$(date +%s%N)
  "${robot[@]}" sim "$@" || status=$?
  t1=$(date +%s%N)
  local rsp moves=-
  rsp=$(tr -d '\r' <"$work/kq7cmd.rtf")
  if [ "$rsp" = 3 ] || [ "$rsp" = 5 ]; then moves=$(head -c 8 "$work/kq7dat.rtf" | tr '\r' '\n' | head -1); fi
  local cube_state=solved
  [ "$status" = 0 ] || cube_state="not solved"
  local verdict="as expected"
  [ "$rsp" = "$expect" ] || verdict="EXPECTED $expect"
  summary+=("$(printf '%-34s response %-2s (%s)  moves %-3s  cube %-10s  %5d ms' "$title" "$rsp" "$verdict" \
    "$moves" "$cube_state" $(((t1 - t0) / 1000000)))")
}

run "random cube (seed $seed)" 3 --seed "$seed" --noise 3
run "bad scan: a corner read mirrored" 7 --seed "$seed" --fault misread
run "bad scan: sensor covered (all 0)" 7 --seed "$seed" --fault dark
run "one corner twisted in place" 5 --seed "$seed" --fault twist

echo
echo "== stopping the solver with a command it does not know (0)"
"${robot[@]}" send 0 >/dev/null || true
status=0
wait "$solver_pid" || status=$?
solver_pid=
echo "   kq7solver exited with status $status: $(cat "$work/kq7_err.rtf")"

echo
echo "== what the solver logged for the last request (kq7_out.rtf, reading lines cut short)"
awk '{ buf = buf $0 "\n" } /^(Solved|Cube error\?|Scan error\?)$/ { last = buf; buf = "" } END { printf "%s", last }' \
  "$work/kq7_out.rtf" | cut -c1-72 | sed 's/^/   /'

echo
echo "== summary"
for line in "${summary[@]}"; do echo "   $line"; done
