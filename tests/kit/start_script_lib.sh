# Shared by the start script's tests (bash): the processes that work in a
# folder, found in /proc whatever the script records about them.

# kit_procs PATTERN: "pid ppid role<TAB>folder" of every process whose working
# folder matches PATTERN (as find -lname takes it); role solver (the solver,
# or the emulator that runs it), supervisor (kq7solver.sh start: a start
# under way, or the supervisor once the start has returned) or script
# (stop, status). The script is known by the name $kit_script
# (kq7solver.sh unless set).
kit_procs() {
  local h d args c role stat i name=${kit_script:-kq7solver.sh}
  local -a hs ds pp
  # Every parent first, then every command line. A fork made by a process
  # that then ends is reparented: read the other way round, one snapshot
  # could hold the parent still alive and its child already orphaned, two
  # processes of one role where one ran.
  while IFS=$'\t' read -r h d; do
    read -r stat 2>/dev/null <"$h/stat" || continue
    stat=${stat##*) }
    set -- $stat
    hs+=("$h") ds+=("$d") pp+=("$2")
  done < <(find /proc/[0-9]*/cwd -maxdepth 0 -lname "$1" -printf '%h\t%l\n' 2>/dev/null)
  for i in "${!hs[@]}"; do
    mapfile -d '' -t args 2>/dev/null <"${hs[i]}/cmdline" || continue
    c=" ${args[*]} "
    case $c in
      *"$name start "*) role=supervisor ;;
      *"$name "*) role=script ;;
      */kq7solver\ *) role=solver ;;
      *) continue ;;
    esac
    echo "${hs[i]#/proc/} ${pp[i]} $role"$'\t'"${ds[i]}"
  done
}

# kit_snapshot [DIR]: the pids working in DIR ($kit) by role, into k_sup,
# k_solver and k_script, without the short-lived forks of a shell (a child
# of a process of the same role).
kit_snapshot() {
  local role pid
  k_sup="" k_solver="" k_script=""
  while read -r role pid; do
    case $role in
      supervisor) k_sup+="${k_sup:+ }$pid" ;;
      solver) k_solver+="${k_solver:+ }$pid" ;;
      script) k_script+="${k_script:+ }$pid" ;;
    esac
  done < <(kit_procs "${1:-$kit}" | awk '{ r[$1] = $3; p[$1] = $2 }
    END { for (i in r) if (r[i] != r[p[i]]) print r[i], i }' | sort -k2n)
}

# ppid_of PID: its parent's pid (empty when it has ended).
ppid_of() {
  local stat
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 0
  stat=${stat##*) }
  set -- $stat
  echo "$2"
}

# kit_pids ROLE [DIR]: the pids of one role, as kit_snapshot finds them.
kit_pids() {
  kit_snapshot "${2:-}"
  case $1 in
    supervisor) echo $k_sup ;;
    solver) echo $k_solver ;;
    script) echo $k_sup $k_script ;;
  esac
}
