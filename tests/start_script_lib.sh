# Shared by the start script's tests (bash): the processes that work in the
# folder $kit, found in /proc whatever the script records about them.

# kit_pids ROLE: pids with $kit as working folder; ROLE solver (the solver,
# or the emulator that runs it), supervisor (kq7solver.sh start: a start
# under way, or the supervisor once the start has returned) or script (any
# kq7solver.sh).
kit_pids() {
  local p c
  for p in $(find /proc/[0-9]*/cwd -maxdepth 0 -lname "$kit" 2>/dev/null); do
    p=${p%/cwd}
    c=$(tr '\0' ' ' <"$p/cmdline" 2>/dev/null)
    case $1:$c in
      solver:*kq7solver.sh*) ;;
      solver:*kq7solver\ *) echo "${p#/proc/}" ;;
      supervisor:*kq7solver.sh\ start*) echo "${p#/proc/}" ;;
      script:*kq7solver.sh*) echo "${p#/proc/}" ;;
    esac
  done
}
