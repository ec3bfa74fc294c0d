#!/usr/bin/env bash
# The main program's responsiveness, each figure beside a floor measured in
# the same run: start to tray-ready, private memory, idle CPU and wake-ups,
# and key latencies (a G-key's macro, a key of type 8). Builds what it needs
# in the MinGW tree and runs everything under Wine on a private Xvfb, in its
# own prefix and work folder (build/bench/); prints the table and writes it
# to build/bench/program_baseline.md. See README.md, "The main program: responsiveness".
#
#   bash scripts/bench_program.sh
#
# Environment: BENCH_RUNS (start-ups of each, 5), BENCH_PRESSES (presses of
# each kind, 120), BENCH_PLAYS (plays of the 100-action macro, 5),
# BENCH_IDLE_SECS (the idle window, 60), BENCH_WAKE_SECS (the window in which
# waits that ended are counted, 20).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

RUNS=${BENCH_RUNS:-5}
PRESSES=${BENCH_PRESSES:-120}
PLAYS=${BENCH_PLAYS:-5}
IDLE_SECS=${BENCH_IDLE_SECS:-60}
SETTLE_SECS=5

# strace: the bench's count of waits that ended (not needed by the tests).
ZENTARIC_PACKAGES+=(strace)
install_missing
mkdir -p "$ZENTARIC_BUILD"
configure_mingw
build mingw --target Zentaric kbsim zpf winprobe Parvex QbxHid Tollic KbFilter filter_install_files \
  zentaric_skin zentaric_help mintray startprobe latprobe hidprobe

BENCH=$ZENTARIC_BUILD/bench
RESULTS=$BENCH/results.tsv
mkdir -p "$BENCH"
: >"$RESULTS"
LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)

# The end-to-end harness does the rest: a private Xvfb (-displayfd), a wine
# server of our own, programs started and stopped by their pids. Its own
# prefix, so the tests' prefix keeps its settings and profiles.
bench_harness_env "$BENCH"
# The program's helpers bring the harness and the simulated keyboard's.
source "$ZENTARIC_ROOT/tests/e2e/program_helpers.sh"
source "$ZENTARIC_ROOT/scripts/bench_idle.sh"

# G1 plays macro 1, whose first action is A pressed with no delay before it;
# Q (key 16) is function 4, Copy (Ctrl+C). W is left as it is: the floor.
# G2 plays macro 2: B down and up, 100 actions, each 15 ms after the last.
program_reset
timeline_actions=$(python3 -c 'import json; print(json.dumps([{"delay": 15, "code": 48, "transition": i % 2} for i in range(100)]))')
program_profile_from_json '{
  "assignments": [
    {"index": 256, "type": 4, "aux": 1, "value": 1},
    {"index": 257, "type": 4, "aux": 1, "value": 2},
    {"index": 16, "type": 8, "aux": 0, "value": 4}
  ],
  "macros": [
    {"id": 1, "name": "a", "play_mode": 0, "actions": [
      {"delay": 0, "code": 30, "transition": 0},
      {"delay": 0, "code": 30, "transition": 1}
    ]},
    {"id": 2, "name": "timeline", "play_mode": 0, "actions": '"$timeline_actions"'}
  ]
}'
hid_kbsim_serve

median() { sort -g | awk '{v[NR] = $1} END {if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
maximum() { sort -g | tail -n 1; }

# ---- 1. Start to tray-ready ------------------------------------------------
# startprobe's lines "run <i> first_ms=<t> window_ms=<t> ready_ms=<t>"; a failed run is a
# line of its own, reported, never dropped.
# rc and out: set by e2e_run (tests/e2e/lib.sh).
# shellcheck disable=SC2154
startups() {
  local name=$1; shift
  e2e_run -t $((RUNS * 120)) startprobe.exe --runs "$RUNS" "$@"
  cp "$out" "$BENCH/startup_$name.txt"
  grep -v -E '^run [0-9]+ first_ms=' "$out" | sed "s/^/  $name: /" >&2 || true
  ((rc == 0)) || e2e_log "warning: startprobe for $name exited with $rc"
}
field_values() { sed -nE "s/.* $2=([0-9.]+).*/\1/p" "$1"; }
startup_cell() {
  local file=$BENCH/startup_$1.txt key=$2
  local n; n=$(field_values "$file" "$key" | wc -l)
  ((n > 0)) || { echo "no sample"; return; }
  printf '%.0f ms (max %.0f)' "$(field_values "$file" "$key" | median)" "$(field_values "$file" "$key" | maximum)"
}
startup_count() { field_values "$BENCH/startup_$1.txt" ready_ms | wc -l; }

say "start-ups: Zentaric.exe /Start, then mintray, $RUNS each"
startups zentaric --class '#32770' --tag 0x4D41494E --end-args /Kill --timeout 60 -- \
  "$(e2e_winpath "$ZENTARIC_BIN/Zentaric.exe")" /Start
startups mintray --class ZentaricBenchMinTray --timeout 60 -- "$(e2e_winpath "$ZENTARIC_BIN/mintray.exe")"
printf '%s\t%s\t%s\t%s\n' \
  "start → tray-ready (main window there, icon 140 answers NIM_MODIFY)" \
  "$(startup_cell zentaric ready_ms)" "$(startup_cell mintray ready_ms) (mintray)" \
  "$(startup_count zentaric) of $RUNS, $(startup_count mintray) of $RUNS" >>"$RESULTS"
printf '%s\t%s\t%s\t%s\n' \
  "start → main window exists (tagged, before the tray icon)" \
  "$(startup_cell zentaric window_ms)" "$(startup_cell mintray window_ms) (mintray)" \
  "$(startup_count zentaric) of $RUNS, $(startup_count mintray) of $RUNS" >>"$RESULTS"
printf '%s\t%s\t%s\t%s\n' \
  "start → the process's first top-level window of any kind" \
  "$(startup_cell zentaric first_ms)" "$(startup_cell mintray first_ms) (mintray)" \
  "$(startup_count zentaric) of $RUNS, $(startup_count mintray) of $RUNS" >>"$RESULTS"

# ---- 2. Idle: private memory, CPU, wake-ups ---------------------------------
# From Linux /proc of the Wine process itself (proc_sample in
# scripts/bench_idle.sh).
say "idle: Zentaric.exe and mintray side by side, ${SETTLE_SECS} s to settle, then ${IDLE_SECS} s"
program_start /Start
zentaric_pid=$PROGRAM_PID
# Which threads wake: "tid switches name" per thread (tids in the order the
# threads were made, as a rule), to tell them apart afterwards.
thread_switches() {
  local f
  for f in /proc/"$1"/task/*/status; do
    awk -v tid="$(basename "$(dirname "$f")")" '/^Name:/ {n = $2} /^(voluntary|nonvoluntary)_ctxt_switches:/ {s += $2} END {print tid, s + 0, n}' "$f" 2>/dev/null || true
  done
}
# The private memory of the threads' stack areas: for each thread, the
# mapping that holds its stack pointer while it waits in a system call. Wine 8
# gives each thread one area for its Windows and its Unix-side stack.
thread_stacks() {  # pid -> "threads KiB"
  python3 - "$1" <<'PY'
import re, sys
pid = sys.argv[1]
areas, current = {}, None
for line in open(f"/proc/{pid}/smaps"):
    m = re.match(r"([0-9a-f]+)-([0-9a-f]+) ", line)
    if m:
        current = (int(m.group(1), 16), int(m.group(2), 16))
        areas[current] = 0
    elif line.startswith(("Private_Clean:", "Private_Dirty:")):
        areas[current] += int(line.split()[1])
threads, held = 0, set()
import os
for tid in os.listdir(f"/proc/{pid}/task"):
    threads += 1
    try:
        fields = open(f"/proc/{pid}/task/{tid}/syscall").read().split()
        sp = int(fields[-2], 16)
    except (OSError, ValueError, IndexError):
        continue
    held.update(a for a in areas if a[0] <= sp < a[1])
print(threads, sum(areas[a] for a in held))
PY
}
e2e_start mintray.exe
mintray_pid=$pid
sleep "$SETTLE_SECS"
t0=$EPOCHREALTIME
read -r z_ticks0 z_sw0 _ < <(proc_sample "$zentaric_pid")
read -r m_ticks0 m_sw0 _ < <(proc_sample "$mintray_pid")
thread_switches "$zentaric_pid" >"$E2E_WORK/idle_threads0.txt"
sleep "$IDLE_SECS"
read -r z_ticks1 z_sw1 z_private < <(proc_sample "$zentaric_pid")
read -r m_ticks1 m_sw1 m_private < <(proc_sample "$mintray_pid")
t1=$EPOCHREALTIME
thread_switches "$zentaric_pid" >"$E2E_WORK/idle_threads1.txt"
# Per thread of the program: switches over the window, busiest first.
join -a 2 -e 0 -o 2.1,1.2,2.2,2.3 <(sort "$E2E_WORK/idle_threads0.txt") <(sort "$E2E_WORK/idle_threads1.txt") |
  awk '{print $1, $3 - $2, $4}' | sort -k2,2nr >"$BENCH/idle_threads_zentaric.txt"
e2e_log "busiest threads of Zentaric.exe while idle (tid switches name): $(head -n 3 "$BENCH/idle_threads_zentaric.txt" | paste -sd ',' -)"
read -r z_cpu z_wake < <(idle_cells "$t0" "$t1" "$z_ticks0" "$z_ticks1" "$z_sw0" "$z_sw1")
read -r m_cpu m_wake < <(idle_cells "$t0" "$t1" "$m_ticks0" "$m_ticks1" "$m_sw0" "$m_sw1")
secs=$(awk -v t0="$t0" -v t1="$t1" 'BEGIN {printf "%.0f", t1 - t0}')
mib() { awk -v k="$1" 'BEGIN {printf "%.1f MiB", k / 1024}'; }
printf '%s\t%s\t%s\t%s\n' "private memory (Private_Clean + Private_Dirty) at the end of the idle window" \
  "$(mib "$z_private")" "$(mib "$m_private") (mintray)" "1 each" >>"$RESULTS"
read -r z_threads z_stacks < <(thread_stacks "$zentaric_pid")
read -r m_threads m_stacks < <(thread_stacks "$mintray_pid")
printf '%s\t%s\t%s\t%s\n' "of it, the threads' stack areas (threads)" \
  "$(mib "$z_stacks") ($z_threads)" "$(mib "$m_stacks") ($m_threads) (mintray)" "1 each" >>"$RESULTS"
printf '%s\t%s\t%s\t%s\n' "CPU while idle (utime + stime, % of one core)" \
  "$z_cpu %" "$m_cpu % (mintray)" "1 each, ${secs} s" >>"$RESULTS"
printf '%s\t%s\t%s\t%s\n' "wake-ups/s while idle (context switches, all threads)" \
  "$z_wake" "$m_wake (mintray)" "1 each, ${secs} s" >>"$RESULTS"

# Wake-ups as Windows would count them, waits that ended (wait_ends in
# scripts/bench_idle.sh), after the window above, since tracing costs
# switches of its own.
WAKE_SECS=${BENCH_WAKE_SECS:-20}
say "wake-ups: waits that ended, over ${WAKE_SECS} s each"
z_ends=$(wait_ends "$zentaric_pid")
m_ends=$(wait_ends "$mintray_pid")
printf '%s\t%s\t%s\t%s\n' "wake-ups/s while idle (waits that ended, all threads; strace)" \
  "$z_ends" "$m_ends (mintray)" "1 each, ${WAKE_SECS} s" >>"$RESULTS"
e2e_stop "$mintray_pid"

# ---- 3. Key latencies ------------------------------------------------------
say "keys: $PRESSES presses of each kind"
python3 "$ZENTARIC_ROOT/tests/bench/program_bench.py" keys --wine-run "$ZENTARIC_WINE_RUN" \
  --wine-root "$WINE_ROOT" --bin "$ZENTARIC_BIN" --work "$E2E_WORK" --results "$RESULTS" \
  --presses "$PRESSES" --plays "$PLAYS" ||
  e2e_fail "the key latency run failed"
cp "$E2E_WORK/key_latency.json" "$BENCH/"

# ---- 4. Memory after every window was opened and closed --------------------
say "memory: the key editor (single key and G-key), the profile dialog and About opened and closed"
_editor_open() { e2e_run winprobe.exe editor && ((rc == 0)) && grep -q 'visible=1' "$out"; }
_editor_gone() { e2e_run winprobe.exe editor; ((rc == 1)); }
_profiles_open() { e2e_run winprobe.exe list 1007 && ((rc == 0)); }
_profiles_gone() { ! _profiles_open; }
_about_open() { e2e_run winprobe.exe windows && grep -q 'title=About' "$out"; }
_about_gone() { ! _about_open; }
for button in 1044 1143; do  # Q's button, and G9's (the macro panel)
  program_winprobe command "$button"
  e2e_wait_until 30 _editor_open || e2e_fail "no key editor for button $button"
  program_winprobe editor-click 2
  e2e_wait_until 30 _editor_gone || e2e_fail "the key editor did not close"
done
program_winprobe command 1005
e2e_wait_until 30 _profiles_open || e2e_fail "no profile dialog"
program_winprobe dlg-command 2
e2e_wait_until 30 _profiles_gone || e2e_fail "the profile dialog did not close"
program_winprobe command 32773
e2e_wait_until 30 _about_open || e2e_fail "no About window"
program_winprobe dlg-command 1
e2e_wait_until 30 _about_gone || e2e_fail "the About window did not close"
program_winprobe command 2  # the main window, shown by the editor's button, hidden again
sleep 2
read -r _ _ z_private_after < <(proc_sample "$zentaric_pid")
printf '%s\t%s\t%s\t%s\n' "private memory after every window was opened and closed" \
  "$(mib "$z_private_after")" "$(mib "$m_private") (mintray)" "1 each" >>"$RESULTS"
program_kill

# ---- 5. The G-key's road without the program --------------------------------
# latprobe → kbsim → the HID stand-in cross two pipes that a real keyboard's
# report does not; hidprobe, answering each G-key report with A at once, shows
# what that road costs by itself.
say "G1 answered by hidprobe instead of the program: $PRESSES presses"
# The watcher's stand-alone request comes after the program has gone; the
# echo's own mode request must come after it.
_no_watcher() { [[ -z $(_program_watcher_pids) ]]; }
e2e_wait_until 30 _no_watcher || e2e_fail "the watcher did not end"
e2e_start hidprobe.exe echo 3600
echo_pid=$pid
_echoing() { grep -q '^echoing' "$out"; }
e2e_wait_until 30 _echoing || e2e_fail "hidprobe did not start echoing"
python3 "$ZENTARIC_ROOT/tests/bench/program_bench.py" gecho --wine-run "$ZENTARIC_WINE_RUN" \
  --wine-root "$WINE_ROOT" --bin "$ZENTARIC_BIN" --work "$E2E_WORK" --results "$RESULTS" \
  --presses "$PRESSES" ||
  e2e_fail "the G-key echo run failed"
e2e_stop "$echo_pid"

# ---- 6. The table ----------------------------------------------------------
LOAD_AFTER=$(cut -d' ' -f1-3 /proc/loadavg)
python3 "$ZENTARIC_ROOT/tests/bench/program_bench.py" table "$RESULTS" "$BENCH/program_baseline.md" \
  --note "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores ($(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)), $(/usr/lib/wine/wine64 --version 2>/dev/null || echo wine). Load average (1, 5, 15 min) before: $LOAD_BEFORE; after: $LOAD_AFTER." \
  --note "Floors in the same run: mintray (a bare tray program) for start-up and idle; latprobe's own SendInput for the G-key; an unassigned key through X for the type-8 key. Idle figures are those of the program's own Wine process; wineserver's share is not counted. Key samples, the clock check, misses and strays: key_latency.json."
echo "written: $BENCH/program_baseline.md"
