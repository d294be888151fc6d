#!/usr/bin/env bash
# Installs the Debian packages a use of the project needs, when any is missing.
# Usage: deps.sh host   the default preset: the demo, the host build and its tests
#        deps.sh all    every preset: scripts/test.sh (the default)
set -euo pipefail

use=${1:-all}
# The default preset: compiler, build tools, the libraries of the tools, tests
# and benchmarks, and busybox for the controller's ps format.
host=(cmake make g++ libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libexpat1-dev busybox)
# The other presets: the controller's build adds the ARM cross compiler,
# GoogleTest's sources (built for ARM) and the user-mode emulator that runs
# its tests; clang and libclang-rt-14-dev (libFuzzer's runtime) build the fuzz
# preset; valgrind counts instructions.
rest=(valgrind googletest g++-arm-linux-gnueabi binutils-arm-linux-gnueabi qemu-user clang libclang-rt-14-dev)
case $use in
  host) pkgs=("${host[@]}") ;;
  all) pkgs=("${host[@]}" "${rest[@]}") ;;
  *)
    echo "usage: $0 [host|all]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  apt=(apt-get)
elif command -v sudo >/dev/null 2>&1; then
  apt=(sudo apt-get)
else
  echo "error: packages missing (${missing[*]}) and neither root nor sudo is available;" >&2
  echo "       install them with: apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if ! "${apt[@]}" update -qq || ! "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"; then
  echo "error: could not install ${missing[*]}; install them by hand and run again" >&2
  exit 1
fi
