#!/usr/bin/env bash
# Installs the Debian packages the project needs, when any is missing.
set -euo pipefail

# The controller's build adds the ARM cross compiler, GoogleTest's sources
# (built for ARM) and the user-mode emulator that runs its tests; clang and
# libclang-rt-14-dev (libFuzzer's runtime) build the fuzz preset.
pkgs=(cmake make g++ libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libexpat1-dev busybox valgrind
      googletest g++-arm-linux-gnueabi binutils-arm-linux-gnueabi qemu-user clang libclang-rt-14-dev)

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
