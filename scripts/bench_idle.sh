# What an idle Wine process costs, from Linux /proc and strace of the process
# itself (the pid e2e_start gives is the program): sourced by
# scripts/bench_program.sh and scripts/bench_links.sh. wineserver works for
# every Wine process and is not counted here.
#
#   proc_sample PID                 "ticks switches private_kB", summed over the threads alive now
#   idle_cells T0 T1 TICKS0 TICKS1 SWITCHES0 SWITCHES1
#                                   "cpu% switches/s" between two samples taken at
#                                   $EPOCHREALTIME T0 and T1
#   wait_ends PID                   waits that ended per second over $WAKE_SECS (strace's log
#                                   in $E2E_WORK/strace.PID.txt)

proc_sample() {
  local pid=$1 stat ticks switches=0 private f
  stat=$(cat "/proc/$pid/stat")
  stat=${stat##*) }
  # shellcheck disable=SC2086
  set -- $stat
  ticks=$((${12} + ${13}))
  for f in /proc/"$pid"/task/*/status; do
    switches=$((switches + $(awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ {s += $2} END {print s + 0}' "$f" 2>/dev/null || echo 0)))
  done
  private=$(awk '/^Private_(Clean|Dirty):/ {s += $2} END {print s + 0}' "/proc/$pid/smaps_rollup")
  echo "$ticks $switches $private"
}

idle_cells() {
  awk -v t0="$1" -v t1="$2" -v a="$3" -v b="$4" -v c="$5" -v d="$6" -v hz="$(getconf CLK_TCK)" \
    'BEGIN {s = t1 - t0; printf "%.2f %.1f\n", (b - a) / hz / s * 100, (d - c) / s}'
}

# Wake-ups as Windows would count them: waits that ended, one per thread
# each time it leaves a wait (Wine ends a wait by a 16-byte wake-up read on
# the thread's own pipe, or a sleep system call). Counted apart from the
# samples above, since tracing costs switches of its own.
wait_ends() {
  local log=$E2E_WORK/strace.$1.txt
  timeout -s INT "$WAKE_SECS" strace -f -qq -o "$log" -e trace=read,pselect6,nanosleep,clock_nanosleep,poll,ppoll \
    -p "$1" 2>/dev/null || true
  awk -v s="$WAKE_SECS" '/(read\([0-9]+, |read resumed>).*, 16\) += 16/ || /(pselect6|nanosleep|poll)\(.*= 0 \(Timeout\)/ {n++}
    END {printf "%.1f\n", n / s}' "$log"
}
