#!/usr/bin/env bash
# Builds and runs every test: in the default and the sanitizer preset, the
# controller's build (arm) under the emulator, and the fuzz targets.
#
# The tests spend much of their time waiting (for the solver's poll, its
# start-up pause, the emulators), so the work runs in lanes that fill each
# other's waits:
#   - the default preset is built first (everything the tests run: the
#     target kq7_tested, which leaves out the benchmarks);
#   - a build lane, at a lower priority, configures and builds the
#     controller, sanitizer and fuzz presets one after the other, from the
#     moment the default build has made the move tables they share;
#   - the default preset's tests run in this shell, each other preset's
#     tests in a lane of their own as soon as that preset is built, and the
#     4-minute soak beside all of them;
#   - the fuzz targets last, alone, so that each gets a whole core for its
#     60 s.
# Each phase's wall time is printed as it ends and once more at the end, with
# how busy the processors were; the logs of the background lanes are in
# build/test-lane/.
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

# build PRESET: builds what its tests run (the fuzz preset's build preset
# names its targets).
build() {
  local p=$1 target=(--target kq7_tested)
  [ "$p" = fuzz ] && target=()
  phase "$p build" cmake --build --preset "$p" -j "$jobs" "${target[@]}"
}

# The build lane: the presets after the default one, one after the other;
# "<preset>.done" (or ".failed") says when each is. Their builds take the
# move tables from the cache that the default build fills: they start once
# it has (or once it has ended, when the tables were already there).
build_lane() {
  local p
  for p in asan arm fuzz; do
    phase "$p configure" quiet cmake --preset "$p" >"$lane/$p.log" 2>&1 || { touch "$lane/$p.failed"; return 1; }
  done
  while [ ! build/default/src/tables/tables.stamp -nt "$lane/start" ] && [ ! -e "$lane/default.done" ]; do
    sleep 1
  done
  for p in asan arm fuzz; do
    # The controller's build builds the host's process tests in the default
    # build: not while that build runs.
    while [ "$p" = arm ] && [ ! -e "$lane/default.done" ]; do
      sleep 1
    done
    if ! build "$p" >>"$lane/$p.log" 2>&1; then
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
    if [ -e "$lane/$p.failed" ] || ! kill -0 "$build_pid" 2>/dev/null; then
      [ -e "$lane/$p.done" ] && break
      cat "$lane/$p.log" 2>/dev/null || true
      echo "error: the $p build failed" >&2
      return 1
    fi
    sleep 1
  done
  echo "waited for the $p build $((SECONDS - t0))" >>"$lane/times"
  echo "-- waited for the $p build: $((SECONDS - t0)) s"
}

# A test lane: a preset's tests once it is built.
test_lane() {
  wait_built "$1" && phase "$1 tests" ctest --preset "$1"
}

# Waits for a background lane; its log, and failure, when it failed.
finish() {
  local name=$1 pid=$2 log=$3 t0=$SECONDS rc=0
  wait "$pid" || rc=$?
  echo "waited for the $name $((SECONDS - t0))" >>"$lane/times"
  echo "-- waited for the $name: $((SECONDS - t0)) s"
  if [ "$rc" != 0 ]; then
    cat "$log"
    echo "error: the $name failed" >&2
    return 1
  fi
  grep -E "tests passed|Total Test time" "$log" || true
}

# Background lanes run in process groups of their own (the soak: ctest, the
# test, its solver and dummy processes); whatever ends the script stops them.
bg_pids=()
start_bg() {
  set -m
  "$@" &
  bg_pids+=($!)
  set +m
}
stop_background() {
  local pid
  for pid in "${bg_pids[@]}"; do
    kill -TERM -- "-$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  bg_pids=()
}
# The processors' busy and idle time since the start, from /proc/stat.
cpu_ticks() { awk '/^cpu / {print $2 + $3 + $4 + $7 + $8, $5 + $6}' /proc/stat; }
summary() {
  local busy idle busy0 idle0
  echo "== wall time by phase (s)"
  sort -k1,1 -s "$lane/times" 2>/dev/null | awk '{t=$NF; $NF=""; s[$0]+=t} END {for (k in s) printf "%-28s %5d\n", k, s[k]}' | sort
  printf "%-28s %5d\n" total "$SECONDS"
  read -r busy0 idle0 <"$lane/start"
  read -r busy idle < <(cpu_ticks)
  echo "processors busy $(( 100 * (busy - busy0) / (busy - busy0 + idle - idle0 + 1) ))% of the time"
}
trap 'stop_background; summary' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

cpu_ticks >"$lane/start"
export jobs lane
start_bg nice -n 10 bash -c "set -euo pipefail; $(declare -f quiet phase build build_lane); build_lane" \
  >"$lane/build-lane.log" 2>&1
build_pid=${bg_pids[-1]}

echo "== preset default"
phase "default configure" quiet cmake --preset default
build default
touch "$lane/default.done"

# The soak spends its four minutes mostly waiting for the solver's 100 ms
# poll.
start_bg ctest --preset default -L soak >build/default/soak.log 2>&1
soak_pid=${bg_pids[-1]}
lanes=$(declare -f phase wait_built test_lane)
start_bg bash -c "set -euo pipefail; build_pid=$build_pid; $lanes; test_lane arm" >"$lane/arm-tests.log" 2>&1
arm_pid=${bg_pids[-1]}
start_bg bash -c "set -euo pipefail; build_pid=$build_pid; $lanes; test_lane asan" >"$lane/asan-tests.log" 2>&1
asan_pid=${bg_pids[-1]}

phase "default tests" ctest --preset default -LE soak

echo "== preset arm"
finish "arm lane" "$arm_pid" "$lane/arm-tests.log"
echo "== preset asan"
finish "asan lane" "$asan_pid" "$lane/asan-tests.log"

echo "== preset fuzz"
wait_built fuzz
phase "fuzz tests" ctest --preset fuzz

echo "== soak (default preset)"
finish soak "$soak_pid" build/default/soak.log
