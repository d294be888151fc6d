#!/usr/bin/env bash
# Builds and runs every test: in the default and the sanitizer preset, the
# controller's build (arm) under the emulator, then the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
jobs=$(nproc)
for preset in default asan arm; do
  echo "== preset $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset"
done

# The fuzz targets (clang, libFuzzer), each for a bounded time from its seeds.
echo "== preset fuzz"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz
