#!/usr/bin/env bash
# Builds and runs every test: in the default and the sanitizer preset, the
# controller's build (arm) under the emulator, and the fuzz targets.
#
# Two lanes. The test lane (this shell) runs each preset's tests in turn;
# the build lane (in the background, at a lower priority) builds the next
# presets meanwhile, so that the processor time the tests leave (their waits
# for the solver's poll, its start-up pause, the emulators) goes into
# compiling, and the tests run as fast as they would alone. The soak, mostly
# waiting, runs beside both. Each phase's wall time is printed as it ends and
# once more at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh all
jobs=$(nproc)
lane=build/test-lane
mkdir -p "$lane"
rm -f "$lane"/*.done "$lane"/*.failed "$lane"/times

# quiet COMMAND...: runs it with its standard output dropped.
quiet() { "$@" >/dev/null; }

# phase NAME COMMAND...: runs it and notes its wall time.
phase() {
  local name=$1 t0=$SECONDS rc=0
  shift
  "$@" || rc=$?
  echo "$name $((SECONDS - t0))" >>"$lane/times"
  echo "-- $name: $((SECONDS - t0)) s"
  return $rc
}

# The build lane: configures and builds the presets after the default one,
# one after the other; "<preset>.done" (or ".failed") says when each is.
build_lane() {
  local p
  for p in asan arm fuzz; do
    if ! { phase "$p configure" quiet cmake --preset "$p" && phase "$p build" cmake --build --preset "$p" -j "$jobs"; } \
      >"$lane/$p.log" 2>&1; then
      touch "$lane/$p.failed"
      return 1
    fi
    touch "$lane/$p.done"
  done
}

# Waits for the build lane to finish a preset; its log when it failed.
wait_built() {
  local p=$1 t0=$SECONDS
  while [ ! -e "$lane/$p.done" ]; do
    if [ -e "$lane/$p.failed" ] || ! kill -0 "$lane_pid" 2>/dev/null; then
      [ -e "$lane/$p.done" ] && break
      cat "$lane/$p.log" 2>/dev/null || true
      echo "error: the $p build failed" >&2
      exit 1
    fi
    sleep 1
  done
  echo "waited for the $p build $((SECONDS - t0))" >>"$lane/times"
  echo "-- waited for the $p build: $((SECONDS - t0)) s"
}

# Background work runs in process groups of their own (the soak: ctest, the
# test, its solver and dummy processes); whatever ends the script stops them.
soak_pid=
lane_pid=
stop_background() {
  local pid
  for pid in $soak_pid $lane_pid; do
    kill -TERM -- "-$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  soak_pid=
  lane_pid=
}
summary() {
  echo "== wall time by phase (s)"
  sort -k1,1 -s "$lane/times" 2>/dev/null | awk '{t=$NF; $NF=""; s[$0]+=t} END {for (k in s) printf "%-28s %5d\n", k, s[k]}' | sort
  printf "%-28s %5d\n" total "$SECONDS"
}
trap 'stop_background; summary' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

echo "== preset default"
phase "default configure" quiet cmake --preset default
phase "default build" cmake --build --preset default -j "$jobs"

export jobs lane
set -m
nice -n 10 bash -c "set -euo pipefail; $(declare -f quiet phase build_lane); build_lane" &
lane_pid=$!
set +m

phase "default tests" ctest --preset default -LE soak

# The soak spends its four minutes mostly waiting for the solver's 100 ms
# poll: it runs beside the other presets' tests and is reported at the end.
set -m
ctest --preset default -L soak >build/default/soak.log 2>&1 &
soak_pid=$!
set +m

for p in asan arm fuzz; do
  echo "== preset $p"
  wait_built "$p"
  phase "$p tests" ctest --preset "$p"
done

echo "== soak (default preset)"
t0=$SECONDS
soak_status=0
wait "$soak_pid" || soak_status=$?
soak_pid=
echo "waited for the soak $((SECONDS - t0))" >>"$lane/times"
echo "-- waited for the soak: $((SECONDS - t0)) s"
if [ "$soak_status" != 0 ]; then
  cat build/default/soak.log
  exit 1
fi
grep -E "tests passed|Total Test time" build/default/soak.log || true
