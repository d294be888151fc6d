#!/usr/bin/env bash
# Installs the Debian packages a use of the project needs, when any is missing.
# Usage: deps.sh host   the default preset: the demo, the host build and its tests
#        deps.sh all    every preset: scripts/test.sh (the default)
set -euo pipefail

use=${1:-all}
# The default preset: compiler, build tools (lld links), the libraries of the
# tools, tests and benchmarks, and busybox for the controller's ps format.
host=(cmake make ninja-build g++ lld libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libexpat1-dev busybox)
# The other presets: the controller's build adds the ARM cross compiler,
# GoogleTest's sources (built for ARM) and the user-mode emulator that runs
# its tests; clang and libclang-rt-14-dev (libFuzzer's runtime) build the fuzz
# preset; valgrind counts instructions; qemu-system-arm, device-tree-compiler
# and cpio boot the package on an ARM kernel (the boot test, which downloads
# Debian's armel kernel, busybox-static and bash-static with apt-get download:
# the armel architecture must be known to apt).
rest=(valgrind googletest g++-arm-linux-gnueabi binutils-arm-linux-gnueabi qemu-user clang libclang-rt-14-dev
      qemu-system-arm device-tree-compiler cpio)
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
# The boot test's downloads: armel package lists.
armel=0
if [ "$use" = all ] && ! apt-cache show linux-image-rpi:armel >/dev/null 2>&1; then
  armel=1
fi
[ ${#missing[@]} -eq 0 ] && [ $armel -eq 0 ] && exit 0

[ ${#missing[@]} -gt 0 ] && echo "Installing missing packages: ${missing[*]}"
[ $armel -eq 1 ] && echo "Adding the armel architecture to apt (the boot test downloads armel packages)"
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
if [ $armel -eq 1 ]; then
  dpkg_cmd=(dpkg)
  [ "${apt[0]}" = sudo ] && dpkg_cmd=(sudo dpkg)
  if ! dpkg --print-foreign-architectures | grep -qx armel && ! "${dpkg_cmd[@]}" --add-architecture armel; then
    echo "error: could not add the armel architecture (dpkg --add-architecture armel)" >&2
    exit 1
  fi
fi
if ! "${apt[@]}" update -qq; then
  echo "error: apt-get update failed" >&2
  exit 1
fi
if [ ${#missing[@]} -gt 0 ] && ! "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"; then
  echo "error: could not install ${missing[*]}; install them by hand and run again" >&2
  exit 1
fi
