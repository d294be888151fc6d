#!/usr/bin/env bash
# Builds the solver and the robot stand-in, starts the solver in a scratch
# directory beside a dummy controller process, pings it through the robot
# stand-in, shows the answer, stops it and cleans up.
# KQ7_BUILD_DIR overrides the build directory (default: build/default).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${KQ7_BUILD_DIR:-build/default}
case $build in /*) ;; *) build=$root/$build ;; esac

bash scripts/deps.sh
echo "== building the solver and the robot stand-in ($build)"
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

echo "== starting kq7solver in $work (its logs go to kq7_out.rtf and kq7_err.rtf there)"
(cd "$work" && PATH="$work/bin:$PATH" exec "$build/kq7solver") &
solver_pid=$!

robot=("$build/kq7robot" --dir "$work" --timeout 10)
echo "== the robot stand-in pings the solver (command 2)"
"${robot[@]}" ping
printf '   command file now holds: '
od -An -c "$work/kq7cmd.rtf" | tr -s ' '

echo "== stopping the solver with a command it does not know (0)"
"${robot[@]}" send 0
status=0
wait "$solver_pid" || status=$?
solver_pid=
echo "   kq7solver exited with status $status"

echo "== output log (kq7_out.rtf)"
sed 's/^/   /' "$work/kq7_out.rtf"
echo "== error log (kq7_err.rtf)"
sed 's/^/   /' "$work/kq7_err.rtf"
if ! grep -q "^PID $vm_pid\$" "$work/kq7_out.rtf"; then
  echo "note: the solver did not report the dummy controller process (PID $vm_pid)"
fi
