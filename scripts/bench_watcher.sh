#!/usr/bin/env bash
# How long the keyboard stays in software mode after the main program dies:
# Zentaric.exe is started, left to switch the keyboard and start its watcher,
# then killed with kill -9; the time from the kill to kbsim taking the
# watcher's stand-alone request is measured, BENCH_RUNS times (10). kbsim's
# serve output echoes each request as it arrives; it is polled every few
# milliseconds, so a figure is at most ~5 ms late. Runs under Wine on a
# private Xvfb in build/bench/ (its own prefix and work folder).
#
#   bash scripts/bench_watcher.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

RUNS=${BENCH_RUNS:-10}

install_missing
mkdir -p "$ZENTARIC_BUILD"
configure_mingw
build mingw --target Zentaric Velmarch kbsim zpf winprobe procprobe Parvex QbxHid Tollic KbFilter \
  filter_install_files zentaric_skin zentaric_help

BENCH=$ZENTARIC_BUILD/bench
mkdir -p "$BENCH"
LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)

bench_harness_env "$BENCH" "$BENCH/watcher-work"
# The program's helpers bring the harness and the simulated keyboard's.
source "$ZENTARIC_ROOT/tests/e2e/program_helpers.sh"

readonly MODE_OFF='tag=53544154 payload=0A01000000000000 applied$'
program_reset
hid_kbsim_serve
serve_out=$HID_KBSIM_OUT
watchers() { e2e_run procprobe.exe count Velmarch.exe; grep -qx "count=$1" "$out"; }
switched() { hid_kbsim status && grep -qx 'mode: software-controlled' "$out"; }
offs() { grep -c "^request .* $MODE_OFF" "$serve_out" || true; }

samples=()
for ((i = 1; i <= RUNS; i++)); do
  program_start
  e2e_wait_until 60 switched || e2e_fail "run $i: the keyboard was not switched"
  e2e_wait_until 30 watchers 1 || e2e_fail "run $i: no watcher"
  before=$(offs)
  t0=$(e2e_now_us)
  kill -KILL "$PROGRAM_PID"
  while (($(offs) == before)); do
    (($(e2e_now_us) - t0 < 30000000)) || e2e_fail "run $i: no stand-alone request within 30 s"
    sleep 0.002
  done
  t1=$(e2e_now_us)
  samples+=($(((t1 - t0) / 1000)))
  echo "run $i: ${samples[-1]} ms"
  e2e_wait_until 30 watchers 0 || e2e_fail "run $i: the watcher did not end"
done

sorted=($(printf '%s\n' "${samples[@]}" | sort -n))
n=${#sorted[@]}
if ((n % 2)); then median=${sorted[n / 2]}; else median=$(((sorted[n / 2 - 1] + sorted[n / 2]) / 2)); fi
echo "kill -9 → watcher's stand-alone request, $n runs: median $median ms, worst ${sorted[n - 1]} ms" \
  "(all: ${samples[*]}; load before $LOAD_BEFORE, after $(cut -d' ' -f1-3 /proc/loadavg))"
