# Sourced by scripts/test and scripts/fuzz. With KEL_TIMES_FILE set,
# kel_time NAME SECONDS CPU appends the line "NAME SECONDS CPU" to it, which
# .ci/run prints at the end: the wall time of a phase and the processor
# seconds it took, which on a quiet machine of N cores give about CPU / N
# as the least wall time there.
kel_time() { [ -z "${KEL_TIMES_FILE:-}" ] || echo "$*" >>"$KEL_TIMES_FILE"; }

# Processor seconds (user and system) of process PID and of the children it
# has waited for; without PID, of this script and what it has waited for.
kel_cpu() {
  local pid=${1-$$}
  case $pid in '' | *[!0-9]*) echo 0; return ;; esac
  awk -v hz="$(getconf CLK_TCK)" '{ printf "%d\n", ($14 + $15 + $16 + $17) / hz }' "/proc/$pid/stat" 2>/dev/null \
    || echo 0
}
