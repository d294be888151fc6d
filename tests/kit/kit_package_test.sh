#!/usr/bin/env bash
# Makes the controller's package (the build's package target) and checks it:
# named kq7solver-<version>-armv5te.tar.gz by the build's version, holding
# exactly kq7solver, kq7solver.sh, README.txt and SHA256SUMS, the sums right,
# the solver fit for the controller (controller_binary_test.sh) and telling
# the same version under the emulator, the script valid sh. Unpacks it into
# UNPACK_DIR for the tests that run it.
# Usage: kit_package_test.sh BUILD_DIR UNPACK_DIR EMULATOR...
set -u
build=$(realpath "$1") unpack=$2
shift 2
here=$(dirname "$0")
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

rm -f "$build"/kq7solver-*-armv5te.tar.gz
# The build has laid the package out (build/arm/kit/files); cpack packs it,
# as the package target does after it has checked the whole build.
if ! (cd "$build" && cpack --config CPackConfig.cmake) >"$build/package.log" 2>&1; then
  cat "$build/package.log"
  echo "FAIL: cpack failed"
  exit 1
fi
version=$(cat "$build/kq7_version.txt")
pkg=$build/kq7solver-$version-armv5te.tar.gz
[ -f "$pkg" ] || { echo "FAIL: no $pkg; made: $(ls "$build"/*.tar.gz)"; exit 1; }
echo "package: $(basename "$pkg"), $(stat -c %s "$pkg") bytes"

listing=$(tar tzf "$pkg" | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' ')
[ "$listing" = "README.txt SHA256SUMS kq7solver kq7solver.sh " ] || fail "package holds: $listing"

rm -rf "$unpack"
mkdir -p "$unpack"
tar xzf "$pkg" -C "$unpack" || { echo "FAIL: cannot unpack"; exit 1; }
(cd "$unpack" && sha256sum -c SHA256SUMS) || fail "checksums"
[ -x "$unpack/kq7solver" ] && [ -x "$unpack/kq7solver.sh" ] || fail "kq7solver or kq7solver.sh not executable"
grep -q "kq7solver $version for the robot's controller" "$unpack/README.txt" || fail "README.txt lacks the version"
grep -q "@" "$unpack/README.txt" && fail "README.txt has an unfilled field: $(grep @ "$unpack/README.txt")"
busybox sh -n "$unpack/kq7solver.sh" || fail "kq7solver.sh is not valid sh for busybox"

told=$("$@" "$unpack/kq7solver" --version)
[ "$told" = "kq7solver $version" ] || fail "kq7solver --version says '$told', the package $version"
# Its properties (it has just run under the emulator).
bash "$here/../controller/controller_binary_test.sh" "$unpack/kq7solver" || fail "the packaged solver does not fit the controller"

[ $status -eq 0 ] && echo "ok: $(basename "$pkg") in $unpack"
exit $status
