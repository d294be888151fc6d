#!/usr/bin/env bash
# Builds and runs every test: in the default and the sanitizer preset, the
# controller's build (arm) under the emulator, then the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh all
jobs=$(nproc)

# The soak runs in the background in a process group of its own (ctest, the
# test, its solver and dummy processes); whatever ends the script stops it.
soak_pid=
stop_soak() {
  if [ -n "$soak_pid" ]; then
    kill -TERM -- "-$soak_pid" 2>/dev/null || true
    wait "$soak_pid" 2>/dev/null || true
    soak_pid=
  fi
}
trap stop_soak EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
for preset in default asan arm; do
  echo "== preset $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  if [ "$preset" = default ]; then
    # The soak spends its four minutes mostly waiting for the solver's 100 ms
    # poll: it runs while the next presets build, and is reported at the end.
    ctest --preset default -LE soak
    set -m
    ctest --preset default -L soak >build/default/soak.log 2>&1 &
    soak_pid=$!
    set +m
  else
    ctest --preset "$preset"
  fi
done

echo "== soak (default preset)"
soak_status=0
wait "$soak_pid" || soak_status=$?
soak_pid=
if [ "$soak_status" != 0 ]; then
  cat build/default/soak.log
  exit 1
fi
grep -E "tests passed|Total Test time" build/default/soak.log || true

# The fuzz targets (clang, libFuzzer), each for a bounded time from its seeds.
echo "== preset fuzz"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz
