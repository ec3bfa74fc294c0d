#!/usr/bin/env bash
# The setup file's size and how long a silent install and a silent uninstall
# take under Wine, median of BENCH_RUNS (3) each. Builds the setup in the
# MinGW tree and runs it in a Wine prefix of its own (build/bench-installer/),
# on a private Xvfb, into a folder whose path has spaces and Chinese
# characters as a user's might. Prints the figures and writes them to
# build/bench-installer/installer.md.
#
#   bash scripts/bench_installer.sh
#
# An install is timed from the setup's start to its exit (files copied,
# drvsetup and the filter script run, nothing started: /NOSTART); an
# uninstall from the uninstall entry's quiet string to the moment the folder
# has gone (the uninstaller hands over to a copy of itself, which does the work).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

RUNS=${BENCH_RUNS:-3}

install_missing
mkdir -p "$ZENTARIC_BUILD"
configure_mingw
build mingw --target zentaric_installer installprobe kbsim

BENCH=$ZENTARIC_BUILD/bench-installer
mkdir -p "$BENCH"
bench_harness_env "$BENCH"
# The program's helpers bring the harness and the simulated keyboard's.
source "$ZENTARIC_ROOT/tests/e2e/program_helpers.sh"
source "$ZENTARIC_ROOT/tests/e2e/installer_helpers.sh"

dir_win='C:\Program Files\Zentaric 测试'
dir=$(installer_unix_path "$dir_win")
setup_win=$(e2e_winpath "$INSTALLER_SETUP")
installer_clear_up_at_exit
installer_no_installation "$dir_win"
# drvsetup asks the simulated keyboard's service, as on a user's machine.
hid_kbsim_serve

now_us() { echo "${EPOCHREALTIME/./}"; }
median() { sort -g | awk '{v[NR] = $1} END {if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
_folder_gone() { [[ ! -e $dir ]]; }
installs=() uninstalls=()
for ((i = 1; i <= RUNS; i++)); do
  t0=$(now_us)
  installer_probe run "\"$setup_win\" /S /NOSTART /D=$dir_win"
  [[ $rc == 0 && $(cat "$out") == exit=0 ]] || e2e_fail "install $i: $(cat "$out")"
  installs+=($((($(now_us) - t0) / 1000)))
  quiet=$(installer_probe_line reg "$INSTALLER_UNINSTALL_KEY" QuietUninstallString)
  t0=$(now_us)
  installer_probe run "$quiet"
  [[ $rc == 0 && $(cat "$out") == exit=0 ]] || e2e_fail "uninstall $i: $(cat "$out")"
  e2e_wait_until 120 _folder_gone || e2e_fail "uninstall $i left the folder"
  uninstalls+=($((($(now_us) - t0) / 1000)))
  e2e_log "run $i: install ${installs[-1]} ms, uninstall ${uninstalls[-1]} ms"
done

setup_bytes=$(stat -c %s "$INSTALLER_SETUP")
zip=$INSTALLER_PACKAGE_DIR/Zentaric-$INSTALLER_VERSION-win64.zip
folder_bytes=$(du -s -B1 --apparent-size "$INSTALLER_PROGRAM_FOLDER" | cut -f1)
mib() { awk -v b="$1" 'BEGIN {printf "%.2f MiB (%d bytes)", b / 1048576, b}'; }
{
  echo "| measure | value |"
  echo "|---|---|"
  echo "| $(basename "$INSTALLER_SETUP") | $(mib "$setup_bytes") |"
  echo "| $(basename "$zip") | $(mib "$(stat -c %s "$zip")") |"
  echo "| program folder, unpacked | $(mib "$folder_bytes") in $(find "$INSTALLER_PROGRAM_FOLDER" -type f | wc -l) files |"
  echo "| silent install, median of $RUNS | $(printf '%s\n' "${installs[@]}" | median) ms (runs: ${installs[*]}) |"
  echo "| silent uninstall, median of $RUNS | $(printf '%s\n' "${uninstalls[@]}" | median) ms (runs: ${uninstalls[*]}) |"
  echo
  echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(/usr/lib/wine/wine64 --version 2>/dev/null || echo wine), load average (1, 5, 15 min) at the end: $(cut -d' ' -f1-3 /proc/loadavg)."
} | tee "$BENCH/installer.md"
