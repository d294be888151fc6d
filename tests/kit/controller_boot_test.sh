#!/usr/bin/env bash
# The package on a real 32-bit ARM Linux kernel: boots Debian's Raspberry Pi
# kernel under qemu-system-arm (raspi0, about 50 MB of memory like the
# controller) with an initramfs of busybox, a /bin/sh that honours PATH
# (bash-static), a ps in the controller's five columns and the unpacked
# package. Inside, as at the controller's boot: the start-up line of
# README.txt (KQ7_WAIT=forever, in the background) through a copy of the
# script under another name in another folder (/etc/init.d/S90kq7solver,
# started with DIR), before the robot program runs; status while it waits;
# then a dummy ./lms2012, the solver started by that waiting start, status
# (robot program found), a ping, a solve of a random cube (answer 3) and of
# a covered-sensor scan (answer 7), the dummy's priority 19 during the
# solve and 0 after, stop through the copy; then a start that allows one
# restart, two deaths of the solver, status and stop during the restart
# pause; poweroff.
# The moves are checked on the host.
# Prints what it saw; fails on any difference.
#
# Usage: controller_boot_test.sh KIT_DIR CACHE_DIR BOOT_SCAN
#   KIT_DIR    the unpacked package
#   CACHE_DIR  downloads and unpacked Debian packages, kept between runs
#   BOOT_SCAN  the host helper that makes the scans and checks the moves
set -u
kit=$(realpath "$1") cache=$2 boot_scan=$(realpath "$3")
seed=5
mkdir -p "$cache"
cache=$(realpath "$cache")

fail() {
  echo "FAIL: $*"
  exit 1
}
for tool in qemu-system-arm dtc cpio dpkg-deb apt-get; do
  command -v "$tool" >/dev/null || fail "$tool missing: run scripts/deps.sh"
done

# The Debian packages (armel): the kernel the meta package names, a static
# busybox and a static bash. Downloaded once into the cache.
debs=$cache/debs
if [ ! -f "$debs/.done" ]; then
  dpkg --print-foreign-architectures | grep -qx armel ||
    fail "the armel architecture is not enabled: run scripts/deps.sh (dpkg --add-architecture armel)"
  kernel_pkg=$(apt-cache depends linux-image-rpi:armel 2>/dev/null |
    sed -n 's/^ *Depends: \(linux-image-[^:]*\).*/\1/p' | head -1)
  [ -n "$kernel_pkg" ] || fail "linux-image-rpi:armel unknown to apt: run scripts/deps.sh (apt-get update)"
  rm -rf "$debs"
  mkdir -p "$debs"
  (cd "$debs" && apt-get download -q "$kernel_pkg:armel" busybox-static:armel bash-static:armel) ||
    fail "downloading $kernel_pkg, busybox-static and bash-static (armel) failed"
  mkdir -p "$debs/root"
  for d in "$debs"/*.deb; do dpkg-deb -x "$d" "$debs/root" || fail "unpacking $d"; done
  touch "$debs/.done"
fi
root=$debs/root
vmlinuz=$(ls "$root"/boot/vmlinuz-*-rpi 2>/dev/null | head -1)
dtb=$(ls "$root"/usr/lib/linux-image-*-rpi/bcm2835-rpi-zero.dtb 2>/dev/null | head -1)
[ -f "$vmlinuz" ] && [ -f "$dtb" ] || fail "no kernel or device tree in $root"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The emulated machine lacks the power controller's second register range
# ("asb"), and the kernel crashes early when the tree names it: keep the
# first range only.
dtc -q -I dtb -O dts -o "$work/rpi0.dts" "$dtb" || fail "dtc cannot read $dtb"
old_reg='reg = <0x7e100000 0x114 0x7e00a000 0x24>;'
old_names='reg-names = "pm\0asb";'
[ "$(grep -cF "$old_reg" "$work/rpi0.dts")" = 1 ] && [ "$(grep -cF "$old_names" "$work/rpi0.dts")" = 1 ] ||
  fail "the power controller's node in $dtb is not as expected ($old_reg / $old_names): the edit does not apply"
sed -i "s|$old_reg|reg = <0x7e100000 0x114>;|; s|reg-names = \"pm\\\\0asb\";|reg-names = \"pm\";|" "$work/rpi0.dts"
grep -qF 'reg = <0x7e100000 0x114>;' "$work/rpi0.dts" && ! grep -qF asb "$work/rpi0.dts" ||
  fail "the edit of the power controller's node did not take"
dtc -q -I dts -O dtb -o "$work/rpi0.dtb" "$work/rpi0.dts" || fail "dtc cannot write the edited tree"

# The initramfs.
fs=$work/fs
mkdir -p "$fs"/{bin,sbin,usr/local/bin,proc,sys,dev,tmp,robot,etc/init.d}
cp "$root/bin/busybox" "$fs/bin/busybox"
cp "$root/bin/bash-static" "$fs/bin/sh"
cp "$root/bin/bash-static" "$fs/robot/lms2012"  # the dummy robot program, as ./lms2012
# Debian's busybox prints ps as PID USER COMMAND; the controller's as below.
printf '#!/bin/sh\nexec busybox ps -o pid,user,vsz,stat,args\n' >"$fs/usr/local/bin/ps"
chmod +x "$fs/usr/local/bin/ps"
cp "$kit"/kq7solver "$kit"/kq7solver.sh "$kit"/README.txt "$kit"/SHA256SUMS "$fs/robot/"
cp "$kit"/kq7solver.sh "$fs/etc/init.d/S90kq7solver"
# The start-up line as README.txt gives it, DIR /robot, with busybox sh (the
# controller's sh), its words kept in /tmp/boot.out rather than dropped.
boot_line=$(sed -n 's|^  \(KQ7_WAIT=forever sh DIR/kq7solver.sh start DIR\) </dev/null >/dev/null 2>&1 &$|\1|p' "$kit/README.txt")
[ -n "$boot_line" ] || fail "README.txt gives no start-up line"
boot_line=${boot_line//DIR\/kq7solver.sh/\/etc\/init.d\/S90kq7solver}
boot_line=${boot_line//DIR//robot}
boot_line=${boot_line/ sh / busybox sh }
"$boot_scan" scan "$seed" none >"$fs/scan_cube" || fail "boot_scan"
"$boot_scan" scan "$seed" dark >"$fs/scan_dark" || fail "boot_scan"
cat >"$fs/init" <<'EOF'
#!/bin/sh
export PATH=/usr/local/bin:/bin:/sbin
busybox mount -t proc proc /proc
busybox mount -t sysfs sys /sys
busybox mount -t devtmpfs dev /dev
busybox --install -s /sbin
say() { echo "KQ7 $*"; }
nice_of() { set -- $(cat /proc/$1/stat); echo ${19}; }
# wait_answer: up to 60 s for an odd number in the command file, into ans;
# the highest nice of the dummy seen meanwhile into max_nice.
wait_answer() {
  local i a n
  max_nice=$(nice_of "$vm")
  for i in $(seq 600); do
    a=$(tr -d '\r' </robot/kq7cmd.rtf)
    case $a in *[13579]) ans=$a; return ;; esac
    n=$(nice_of "$vm")
    [ "$n" -gt "$max_nice" ] && max_nice=$n
    usleep 100000
  done
  ans=none
}
say "kernel $(uname -r -m), $(grep MemTotal /proc/meminfo | tr -s ' ')"
cd /robot
say "checksums $(sha256sum -c SHA256SUMS 2>&1 | tr '\n' ' ')"
say "version $(./kq7solver --version)"
# The start at boot, before the robot program runs.
@BOOT_LINE@ </dev/null >/tmp/boot.out 2>&1 &
sleep 3
kit() { busybox sh /etc/init.d/S90kq7solver "$1" /robot 2>&1 | grep -v warning; }
kit status | sed 's/^/KQ7 boot status: /'
./lms2012 -c 'sleep 100000; :' &
vm=$!
say "vm $vm"
for i in $(seq 200); do grep -q '^Solve time' kq7_out.rtf 2>/dev/null && break; usleep 100000; done
sed 's/^/KQ7 start: /' /tmp/boot.out
kit status | sed 's/^/KQ7 status: /'
printf '2\r' >kq7cmd.rtf
wait_answer
say "ping $ans"
cp /scan_cube kq7dat.rtf
printf '4\r' >kq7cmd.rtf
wait_answer
say "solve $ans"
say "nice during $max_nice after $(nice_of $vm)"
say "moves $(tr '\r' ' ' <kq7dat.rtf)"
cp /scan_dark kq7dat.rtf
printf '4\r' >kq7cmd.rtf
wait_answer
say "covered $ans"
kit stop | sed 's/^/KQ7 stop: /'
say "after stop $(kit status | head -1), nice $(nice_of $vm)"
# A stop during the restart pause: one restart allowed, two deaths.
solver_pid() { busybox sh kq7solver.sh status 2>/dev/null | sed -n 's/.*solver pid \([0-9]*\) .*/\1/p'; }
KQ7_RESTARTS=1 busybox sh kq7solver.sh start --now 2>&1 | sed 's/^/KQ7 start2: /'
old=
for k in 1 2; do
  for i in $(seq 100); do sp=$(solver_pid); [ -n "$sp" ] && [ "$sp" != "$old" ] && break; usleep 100000; done
  kill -KILL "$sp"
  old=$sp
done
for i in $(seq 100); do busybox sh kq7solver.sh status 2>/dev/null | grep -q '^kq7solver: waiting' && break; usleep 100000; done
busybox sh kq7solver.sh status 2>&1 | grep -v warning | sed 's/^/KQ7 pause status: /'
read t0 _ </proc/uptime
busybox sh kq7solver.sh stop >/dev/null 2>&1
rc=$?
read t1 _ </proc/uptime
d=$(($(echo "$t1" | tr -d .) - $(echo "$t0" | tr -d .)))
say "pause stop status $rc after $((d / 100)).$((d % 100 / 10)) s"
left=0
for p in /proc/[0-9]*; do
  [ "$p/cwd" -ef /robot ] || continue
  case "$(tr '\0' ' ' <"$p/cmdline" 2>/dev/null)" in *kq7solver*) left=$((left + 1)) ;; esac
done
say "after pause stop $(busybox sh kq7solver.sh status 2>&1 | grep -v warning | head -1), $left processes"
say "memory $(grep -E 'MemFree' /proc/meminfo | tr -s ' ')"
say "done"
poweroff -f
EOF
sed -i "s|@BOOT_LINE@|$boot_line|" "$fs/init"
chmod +x "$fs/init"
(cd "$fs" && find . | cpio -o -H newc --quiet | gzip -1) >"$work/initrd.gz" || fail "cpio"

# raspi0 has 512 MB and the initramfs sits at 128 MB: the mem= split leaves
# about 50 MB, like the controller.
#
# boot: one run of the guest, its status; 3 when the emulated kernel stalls
# before it starts init (seen in about one run in three beside the other
# tests: the serial console stops in the drivers' start-up and nothing more
# comes), which no package can cause. A whole normal run of the guest takes
# 20 to 35 s.
boot() {
  rm -f "$work/serial.log"
  timeout 420 qemu-system-arm -M raspi0 -kernel "$vmlinuz" -dtb "$work/rpi0.dtb" -initrd "$work/initrd.gz" \
    -append "console=ttyAMA0 rdinit=/init panic=-1 mem=48M@0 mem=16M@0x08000000 cma=4M" \
    -display none -serial "file:$work/serial.log" -monitor none -no-reboot &
  local pid=$! waited=0
  while kill -0 "$pid" 2>/dev/null; do
    if [ "$waited" -ge 60 ] && ! grep -q '^KQ7 ' "$work/serial.log" 2>/dev/null; then
      kill "$pid" 2>/dev/null
      wait "$pid"
      return 3
    fi
    sleep 1
    waited=$((waited + 1))
  done
  wait "$pid"
}
for attempt in 1 2 3; do
  t0=$(date +%s%N)
  rc=0
  boot || rc=$?
  [ "$rc" = 3 ] || break
  echo "the kernel stalled before starting init (nothing from init in 60 s); its last lines:"
  tail -n 3 "$work/serial.log"
  [ "$attempt" -lt 3 ] && echo "booting again"
done
t1=$(date +%s%N)
tr -d '\r' <"$work/serial.log" | grep '^KQ7 ' >"$work/seen"
echo "qemu-system-arm ended with status $rc after $(((t1 - t0) / 1000000000)).$((((t1 - t0) / 100000000) % 10)) s; the guest saw:"
cat "$work/seen"

status=0
expect() {  # expect PATTERN WHAT
  grep -qE "$1" "$work/seen" || { echo "FAIL: $2"; status=1; }
}
[ "$rc" = 0 ] || { echo "FAIL: qemu status $rc (124: timed out; 3: the kernel stalled before init three times)"; tail -n 30 "$work/serial.log"; status=1; }
vm=$(sed -n 's/^KQ7 vm \([0-9]*\)$/\1/p' "$work/seen")
version=$(sed -n 's/^kq7solver \([^ ]*\) for.*/\1/p' "$kit/README.txt")
expect "^KQ7 kernel [^ ]+ armv6l" "not an ARM kernel"
expect "^KQ7 checksums kq7solver: OK kq7solver.sh: OK README.txt: OK $" "checksums"
expect "^KQ7 version kq7solver $version$" "version"
expect "^KQ7 boot status: kq7solver: starting in /robot \(pid [0-9]+\): the solver is not started yet$" "status while the start at boot waits"
expect "^KQ7 start: kq7solver: waiting for the robot program \(./lms2012\) to be listed by ps, as long as it takes$" "the start at boot waits"
expect "^KQ7 start: kq7solver: started in /robot" "start"
expect "^KQ7 status: kq7solver: running in /robot" "status running"
expect "^KQ7 status: robot program: found, pid $vm$" "status: robot program found"
expect "^KQ7 ping 1$" "ping"
expect "^KQ7 solve 3$" "solve"
expect "^KQ7 nice during 19 after 0$" "priority 19 during the solve, 0 after"
expect "^KQ7 covered 7$" "covered sensor"
expect "^KQ7 stop: kq7solver: stopped" "stop"
expect "^KQ7 after stop kq7solver: not running in /robot, nice 0$" "not running after stop"
expect "^KQ7 pause status: kq7solver: waiting in /robot: " "status during the restart pause"
expect "^KQ7 pause status: restarts: 1$" "restarts during the restart pause"
expect "^KQ7 pause stop status 0 after [0-2]\.[0-9] s$" "stop during the restart pause within 3 s"
expect "^KQ7 after pause stop kq7solver: not running in /robot, 0 processes$" "nothing left after the stop in the pause"
expect "^KQ7 done$" "the guest did not finish"
sed -n 's/^KQ7 moves //p' "$work/seen" | tr ' ' '\r' >"$work/moves"
echo -n "moves on the host: "
"$boot_scan" check "$seed" "$work/moves" || { echo "FAIL: the answered moves do not solve the cube"; status=1; }
[ $status -eq 0 ] && echo "ok: the package runs on an ARM kernel"
exit $status
