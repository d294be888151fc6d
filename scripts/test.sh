#!/usr/bin/env bash
# Builds and runs every test: in the default and the sanitizer preset, the
# controller's build (arm) under the emulator, and the fuzz targets.
#
# Three lanes. The test lane (this shell) builds the default preset (the
# target kq7_tested: everything the tests run, not the benchmarks), then runs
# the default, sanitizer and controller tests in turn; the build lane (in the
# background, at a lower priority) builds the next presets meanwhile, so that
# the processor time the tests leave (their waits for the solver's poll, its
# start-up pause, the emulators) goes into compiling, and the tests run as
# fast as they would alone. The fuzz lane runs the fuzz targets (a fixed
# number of inputs each) at the lowest priority once the build lane is done,
# on whatever the controller's tests leave, and alone after them. The soak,
# mostly waiting, runs beside all three. Each phase's wall time and processor
# time are printed as it ends and once more at the end, with how busy the
# processors were; the lanes' logs are in build/test-lane/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh all
jobs=$(nproc)
lane=build/test-lane
mkdir -p "$lane"
rm -f "$lane"/*.done "$lane"/*.failed "$lane"/times "$lane"/cpu "$lane"/.times.* "$lane"/.cpu.*

# quiet COMMAND...: runs it with its standard output dropped.
quiet() { "$@" >/dev/null; }

# child_cpu: the processor time (user and system, whole seconds) of this
# shell's finished children, into cpu. `times` must run in this shell: a
# command substitution would count its own.
child_cpu() {
  local f="$lane/.times.$BASHPID"
  times >"$f"
  cpu=$(awk 'NR == 2 {split($1, u, /[ms]/); split($2, s, /[ms]/); print int(60 * (u[1] + s[1]) + u[2] + s[2])}' "$f")
}

# phase NAME COMMAND...: runs it and notes its wall time and the processor
# time of what it ran. It runs in a subshell, whose children are only the
# command's: a background lane that ends meanwhile is not counted.
phase() {
  local name=$1 t0=$SECONDS rc=0 cpu
  shift
  (
    rc=0
    "$@" || rc=$?
    child_cpu
    echo "$cpu" >"$lane/.cpu.$$"
    exit $rc
  ) || rc=$?
  cpu=$(cat "$lane/.cpu.$$" 2>/dev/null || echo 0)
  echo "$name $((SECONDS - t0))" >>"$lane/times"
  echo "$name $cpu" >>"$lane/cpu"
  echo "-- $name: $((SECONDS - t0)) s, $cpu processor-s"
  return $rc
}

# build PRESET: builds what its tests run (the fuzz preset's build preset
# names its targets).
build() {
  local p=$1 target=(--target kq7_tested)
  [ "$p" = fuzz ] && target=()
  phase "$p build" cmake --build --preset "$p" -j "$jobs" "${target[@]}"
}

# The build lane: configures and builds the presets after the default one,
# one after the other; "<preset>.done" (or ".failed") says when each is.
build_lane() {
  local p
  # The fuzz targets before the controller's build: nothing builds while
  # the controller's tests run, the busiest (two emulators at a time).
  for p in asan fuzz arm; do
    if ! { phase "$p configure" quiet cmake --preset "$p" && build "$p"; } >"$lane/$p.log" 2>&1; then
      touch "$lane/$p.failed"
      return 1
    fi
    touch "$lane/$p.done"
  done
}

# built PRESET: waits for the build lane to finish a preset; 1 when it
# failed, or ended without it.
built() {
  while [ ! -e "$lane/$1.done" ]; do
    if [ -e "$lane/$1.failed" ] || ! kill -0 "$build_pid" 2>/dev/null; then
      [ -e "$lane/$1.done" ] && break
      return 1
    fi
    sleep 1
  done
}

# Waits for the build lane to finish a preset; its log when it failed.
wait_built() {
  local p=$1 t0=$SECONDS
  if ! built "$p"; then
    cat "$lane/$p.log" 2>/dev/null || true
    echo "error: the $p build failed" >&2
    return 1
  fi
  echo "waited for the $p build $((SECONDS - t0))" >>"$lane/times"
  echo "-- waited for the $p build: $((SECONDS - t0)) s"
}

# The fuzz lane: once the build lane is done (the fuzz targets build before
# the controller's build, which they would only slow down), runs them at the
# lowest priority beside the controller's tests; their counts of inputs do
# not depend on the time they get.
fuzz_lane() {
  if ! built arm; then
    echo "error: the build lane failed; see $lane/" >&2
    return 1
  fi
  # All four at once: whatever the cores are left, they share it to the end
  # rather than one of them running on alone.
  phase "fuzz tests" nice -n 19 ctest --preset fuzz -j 4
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
  echo "== wall time and processor time by phase (s)"
  awk 'FNR == 1 {f++} {t=$NF; $NF=""; if (f == 1) w[$0]+=t; else c[$0]+=t}
       END {for (k in w) printf "%-28s %5d %6s\n", k, w[k], (k in c) ? c[k] : ""}' \
    "$lane/times" "$lane/cpu" 2>/dev/null | sort
  printf "%-28s %5d\n" total "$SECONDS"
  read -r busy0 idle0 <"$lane/start"
  read -r busy idle < <(cpu_ticks)
  echo "processors busy $(( 100 * (busy - busy0) / (busy - busy0 + idle - idle0 + 1) ))% of the time"
}
trap 'stop_background; summary' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

cpu_ticks >"$lane/start"

echo "== preset default"
phase "default configure" quiet cmake --preset default
build default

export jobs lane
start_bg nice -n 10 bash -c "set -euo pipefail; $(declare -f quiet child_cpu phase build build_lane); build_lane"
build_pid=${bg_pids[-1]}
start_bg bash -c "set -euo pipefail; build_pid=$build_pid; $(declare -f child_cpu phase built fuzz_lane); fuzz_lane" \
  >"$lane/fuzz-tests.log" 2>&1
fuzz_pid=${bg_pids[-1]}
# The soak spends its four minutes mostly waiting for the solver's 100 ms
# poll: it runs beside the other presets' tests and is reported at the end.
start_bg bash -c "set -euo pipefail; $(declare -f child_cpu phase); phase soak ctest --preset default -L soak" \
  >build/default/soak.log 2>&1
soak_pid=${bg_pids[-1]}

phase "default tests" ctest --preset default -LE soak

for p in asan arm; do
  echo "== preset $p"
  wait_built "$p"
  phase "$p tests" ctest --preset "$p"
done

echo "== fuzz targets"
finish "fuzz tests" "$fuzz_pid" "$lane/fuzz-tests.log"
echo "== soak (default preset)"
finish soak "$soak_pid" build/default/soak.log
