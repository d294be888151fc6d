#!/usr/bin/env bash
# ARM instructions per orientation step of the search, counted exactly under
# the emulator (qemu-arm -cpu arm926) by the plugin bench/qemu/qemu_count.c,
# for the search's stage solve (kept: the piece form), the sticker form of
# cube::solve and the plain one of the tests. kq7steps runs its
# workload once and twice; the difference of the two counts is one pass over
# the workload, so the set-up (tables, recording the workload) cancels.
#
#   scripts/arm_steps.sh [--build DIR] [--cache] [--clock] [--profile N] [-- KQ7STEPS_OPTIONS]
#
#   --build DIR   the arm build directory (default build/arm); kq7steps is
#                 built there (cmake --preset arm, then --target kq7steps)
#   --cache       also misses per step in a model of the controller's 16 KB
#                 level-one caches (4 ways, 32-byte lines) and of its
#                 translation table (64 entries, 4 KB pages; see the plugin)
#   --clock       also the step followed by a clock() reading (as the search
#                 made after every step before it read the clock only when
#                 the deadline could have come), and the system calls per step
#   --profile N   the N functions with the most instructions per step
#   options after -- go to kq7steps (workload: --cubes, --groups, --skip)
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/arm
cache=off
clock=0
profile=0
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --cache) cache=on; shift ;;
    --clock) clock=1; shift ;;
    --profile) profile=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "usage: $0 [--build DIR] [--cache] [--clock] [--profile N] [-- KQ7STEPS_OPTIONS]" >&2; exit 2 ;;
  esac
done
steps_bin=$build/kq7steps
if [ ! -x "$steps_bin" ]; then
  echo "error: $steps_bin not found; build it with" >&2
  echo "  cmake --preset arm && cmake --build --preset arm --target kq7steps" >&2
  exit 1
fi

# The plugin is a host library, built here from the project's source.
plugin=$build/qemu_count.so
src=bench/qemu/qemu_count.c
if [ ! -f "$plugin" ] || [ "$src" -nt "$plugin" ] || [ bench/qemu/qemu_plugin_api.h -nt "$plugin" ]; then
  cc -O2 -Wall -Wextra -shared -fPIC -o "$plugin" "$src"
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prof=off
[ "$profile" -gt 0 ] && prof=on

# run NAME REPS ARGS...: counts of kq7steps ARGS --reps REPS into $tmp/NAME.REPS
run() {
  local name=$1 reps=$2
  shift 2
  qemu-arm -cpu arm926 -plugin "$plugin,out=$tmp/$name.$reps,cache=$cache,profile=$prof" \
    "$steps_bin" "$@" --reps "$reps" >"$tmp/$name.$reps.stdout"
}

# per_step NAME: the per-step figures of NAME (difference of the two runs).
per_step() {
  local name=$1 steps
  steps=$(sed -n 's/.*runs of \([0-9]*\)).*/\1/p' "$tmp/$name.1.stdout")
  awk -v steps="$steps" -v name="$name" -v top="$profile" '
    # Per step; a difference below half a thousandth is shown as 0.
    function diff(k, i,  x) { x = (v[2, k, i] - v[1, k, i]) / steps; return x < 0.0005 && x > -0.0005 ? 0 : x }
    FNR == 1 { file++ }
    { key = $1 == "sym" || $1 == "syscall" ? $1 " " $2 : $1; first = $1 == "sym" || $1 == "syscall" ? 3 : 2
      for (i = first; i <= NF; i++) v[file, key, i - first] = $i; keys[key] = 1; width[key] = NF - first + 1 }
    END {
      d = steps
      printf "%-6s %d steps per pass: %.1f instructions per step\n", name, steps, (v[2, "insns", 0] - v[1, "insns", 0]) / d
      if (("icache") in keys) {
        printf "       per step: instruction fetches %.1f, misses %.3f; data reads %.1f, misses %.3f; writes %.1f, misses %.3f\n",
          diff("icache", 0), diff("icache", 1), diff("dcache", 0), diff("dcache", 1), diff("dcache", 2), diff("dcache", 3)
        printf "       per step: page translations %.1f, misses %.3f\n", diff("tlb", 0), diff("tlb", 1)
      }
      for (k in keys) if (k ~ /^syscall /) {
        n = (v[2, k, 0] - v[1, k, 0]) / d
        if (n != 0) printf "       per step: system call %s, %.3f\n", substr(k, 9), n
      }
      if (top > 0) {
        n = 0
        for (k in keys) if (k ~ /^sym /) {
          x = (v[2, k, 0] - v[1, k, 0]) / d
          if (x > 0) { n++; sk[n] = substr(k, 5); sx[n] = x; sd[n] = (v[2, k, 2] - v[1, k, 2]) / d }
        }
        for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (sx[j] > sx[i]) {
          t = sx[i]; sx[i] = sx[j]; sx[j] = t; t = sk[i]; sk[i] = sk[j]; sk[j] = t; t = sd[i]; sd[i] = sd[j]; sd[j] = t }
        for (i = 1; i <= n && i <= top; i++) printf "       %9.1f  (data misses %.3f)  %s\n", sx[i], sd[i], sk[i]
      }
    }' "$tmp/$name.1" "$tmp/$name.2"
}

names=(kept stickers plain)
for reps in 1 2; do
  run kept "$reps" "$@"
  run stickers "$reps" --stickers "$@"
  run plain "$reps" --plain "$@"
  [ "$clock" = 1 ] && run clock "$reps" --clock "$@"
done
[ "$clock" = 1 ] && names+=(clock)
for n in "${names[@]}"; do
  if [ "$profile" -gt 0 ] && command -v c++filt >/dev/null; then
    per_step "$n" | c++filt
  else
    per_step "$n"
  fi
done
