#!/usr/bin/env bash
# Checks that a binary fits the controller: 32-bit ARM, soft-float EABI,
# ARMv5TE with no floating-point instructions (the build attributes are the
# guard: the emulator's arm926 model accepts VFP instructions the real core
# lacks), static (no program interpreter, no shared library), stripped. With
# an emulator command after the binary, it also starts the binary there and
# checks that it answers a ping through its command file.
# Usage: controller_binary_test.sh BINARY [EMULATOR...]
set -u
bin=$1
shift
readelf=arm-linux-gnueabi-readelf
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

header=$($readelf -h "$bin") || { echo "FAIL: not an ELF file: $bin"; exit 1; }
grep -q 'Class: *ELF32' <<<"$header" || fail "not a 32-bit ELF file"
grep -q 'Machine: *ARM$' <<<"$header" || fail "not an ARM binary"
grep -q 'soft-float ABI' <<<"$header" || fail "not the soft-float ABI: $(grep Flags <<<"$header")"

attrs=$($readelf -A "$bin")
grep -q 'Tag_CPU_arch: v5TE$' <<<"$attrs" || fail "Tag_CPU_arch is not v5TE: $(grep Tag_CPU_arch: <<<"$attrs")"
if grep -q 'Tag_FP_arch' <<<"$attrs"; then fail "floating-point instructions: $(grep Tag_FP_arch <<<"$attrs")"; fi

$readelf -l "$bin" | grep -q 'INTERP' && fail "has a program interpreter (dynamically linked)"
$readelf -d "$bin" | grep -q 'NEEDED' && fail "needs shared libraries"
$readelf -S "$bin" | grep -q '\.symtab' && fail "not stripped"

if [ $# -gt 0 ]; then
  dir=$(mktemp -d)
  trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
  (cd "$dir" && exec "$@" "$bin" -) >"$dir/out.txt" 2>"$dir/err.txt" &
  pid=$!
  printf '2\r' >"$dir/kq7cmd.rtf"
  answer=
  for _ in $(seq 300); do
    answer=$(tr -d '\r' <"$dir/kq7cmd.rtf")
    [ "$answer" = 1 ] && break
    sleep 0.1
  done
  [ "$answer" = 1 ] || fail "no answer to a ping under $*: command file holds '$answer'; $(cat "$dir/err.txt")"
fi

[ $status -eq 0 ] && echo "ok: $bin fits the controller"
exit $status
