#!/usr/bin/env bash
# Profiles that follow the program in front: how soon the linked profile's
# key table acts after a foreground change, beside a switch from the profile
# menu in the same run, and what the foreground watch costs an idle program
# (CPU and wake-ups with no links and with links). Builds what it needs in
# the MinGW tree and runs everything under Wine on a private Xvfb, in its own
# prefix and work folder (build/bench-links/); prints the table and writes it
# to build/bench-links/links_baseline.md. See README.md, "Automatic profile
# switching: how fast, and what it costs".
#
#   bash scripts/bench_links.sh
#
# Environment: BENCH_SWITCHES (automatic switches, alternating between a
# linked and an unlinked program, 200), BENCH_MENU_SWITCHES (menu switches,
# 200), BENCH_IDLE_SECS (each idle window, 60), BENCH_WAKE_SECS (each window
# in which waits that ended are counted, 20), BENCH_BASELINE_BIN (the bin/ of
# another build, Zentaric.exe of an earlier commit, say: its idle figures,
# without links, as a first row; BENCH_BASELINE_NAME names it), BENCH_TAP_MS
# (how often Q is typed while a switch is awaited, 3).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

SWITCHES=${BENCH_SWITCHES:-200}
MENU_SWITCHES=${BENCH_MENU_SWITCHES:-200}
IDLE_SECS=${BENCH_IDLE_SECS:-60}
WAKE_SECS=${BENCH_WAKE_SECS:-20}
BASELINE_BIN=${BENCH_BASELINE_BIN:-}
TAP_MS=${BENCH_TAP_MS:-3}
SETTLE_SECS=5

# strace: the count of waits that ended (not needed by the tests).
ZENTARIC_PACKAGES+=(strace)
install_missing
mkdir -p "$ZENTARIC_BUILD"
configure_mingw
build mingw --target Zentaric kbsim zpf winprobe Parvex QbxHid Tollic KbFilter filter_install_files \
  zentaric_skin zentaric_help latprobe

BENCH=$ZENTARIC_BUILD/bench-links
RESULTS=$BENCH/results.tsv
mkdir -p "$BENCH"
: >"$RESULTS"
LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)

bench_harness_env "$BENCH"
# The program's helpers bring the harness and the simulated keyboard's.
source "$ZENTARIC_ROOT/tests/e2e/program_helpers.sh"
source "$ZENTARIC_ROOT/scripts/bench_idle.sh"

# Profile 1, the user's: Q as it is. Profile 2: Q (0x10) becomes N (0x31).
program_reset
program_profile_from_json '{"assignments": []}' 1
program_profile_from_json '{"assignments": [{"index": 16, "type": 2, "aux": 0, "value": 49}]}' 2
program_set PROFILES ACTIVE 0
hid_kbsim_serve

# ---- 1. Idle, without links and with them ----------------------------------
# The program in the tray, as at sign-in, 5 s to settle, then CPU and
# context switches over the window (bench_idle.sh), then waits that ended.
# The foreground watch is there either way; with links nothing is done
# either until a window comes to the front, and none does meanwhile.
idle_row() {  # NAME EXE
  local name=$1 exe=$2 t0 t1 ticks0 ticks1 sw0 sw1 cpu wake ends
  e2e_start "$exe" /Start
  local zentaric=$pid
  e2e_run winprobe.exe wait-main 60
  ((rc == 0)) || e2e_fail "no main window ($name)"
  sleep "$SETTLE_SECS"
  t0=$EPOCHREALTIME
  read -r ticks0 sw0 _ < <(proc_sample "$zentaric")
  sleep "$IDLE_SECS"  # the idle window itself
  read -r ticks1 sw1 _ < <(proc_sample "$zentaric")
  t1=$EPOCHREALTIME
  read -r cpu wake < <(idle_cells "$t0" "$t1" "$ticks0" "$ticks1" "$sw0" "$sw1")
  ends=$(wait_ends "$zentaric")
  printf '%s\t%s\t%s\t%s\n' "idle, $name: CPU (% of one core) / context switches/s / waits that ended/s" \
    "$cpu % / $wake / $ends" "" "1, ${IDLE_SECS} s + ${WAKE_SECS} s (strace)" >>"$RESULTS"
  e2e_log "idle, $name: CPU $cpu %, $wake switches/s, $ends waits ended/s"
  e2e_run "$exe" /Kill
  e2e_wait_until 60 e2e_ended "$zentaric" || e2e_fail "Zentaric.exe ($name) did not end after /Kill"
  _idle_no_watcher() { [[ -z $(_program_watcher_pids) ]]; }
  e2e_wait_until 30 _idle_no_watcher || e2e_fail "the watcher did not end ($name)"
}
if [[ -n $BASELINE_BIN ]]; then
  say "idle: the baseline's Zentaric.exe ($BASELINE_BIN), no links"
  idle_row "${BENCH_BASELINE_NAME:-the baseline build}, no links" "$BASELINE_BIN/Zentaric.exe"
fi
say "idle without links: ${SETTLE_SECS} s to settle, ${IDLE_SECS} s, then ${WAKE_SECS} s traced"
idle_row "no links" Zentaric.exe

program_set LINKS COUNT 2
program_set LINKS PROGRAM01 game.exe
program_set LINKS PROFILE01 "$(program_profile_winpath 2)"
# A second link whose program never runs: every foreground change is matched
# against more than one.
program_set LINKS PROGRAM02 'C:\Games\other.exe'
program_set LINKS PROFILE02 "$(program_profile_winpath 3)"
say "idle with links: the same"
idle_row "2 links" Zentaric.exe

# ---- 2. Switches ------------------------------------------------------------
say "switches: $SWITCHES automatic, $MENU_SWITCHES from the menu"
game=$E2E_WORK/game.exe
cp "$ZENTARIC_BIN/latprobe.exe" "$game"
program_start /Start
main_hwnd=$(program_main_field hwnd)
python3 "$ZENTARIC_ROOT/tests/bench/links_bench.py" switches --wine-run "$ZENTARIC_WINE_RUN" \
  --wine-root "$WINE_ROOT" --bin "$ZENTARIC_BIN" --work "$E2E_WORK" --results "$RESULTS" \
  --main "$main_hwnd" --game "$game" --switches "$SWITCHES" --menu-switches "$MENU_SWITCHES" --cadence-ms "$TAP_MS" ||
  e2e_fail "the switching run failed or missed switches"
cp "$E2E_WORK/links_switch.json" "$BENCH/"
[[ $(program_setting PROFILES ACTIVE) == 0 ]] ||
  e2e_fail "ACTIVE is $(program_setting PROFILES ACTIVE) after the run; the last menu switch chose profile 1"
program_kill

# ---- 3. The table -----------------------------------------------------------
LOAD_AFTER=$(cut -d' ' -f1-3 /proc/loadavg)
python3 "$ZENTARIC_ROOT/tests/bench/program_bench.py" table "$RESULTS" "$BENCH/links_baseline.md" \
  --title "Automatic profile switching" \
  --note "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores ($(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)), $(/usr/lib/wine/wine64 --version 2>/dev/null || echo wine). Load average (1, 5, 15 min) before: $LOAD_BEFORE; after: $LOAD_AFTER." \
  --note "A switch is timed from right before SetForegroundWindow (or the menu command's post) until a Q typed after it arrives in the window in front as the new profile maps it, Q tapped every $TAP_MS ms meanwhile; the floor is one key's way through X and the filter into that window. Samples, presses per switch, misses and strays: links_switch.json."
echo "written: $BENCH/links_baseline.md"
