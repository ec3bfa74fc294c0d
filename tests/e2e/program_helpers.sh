# Shared by the program_*_e2e.sh tests (sourced after lib.sh and
# hid_helpers.sh): Zentaric.exe started, driven and ended, with the prefix's
# profiles and settings made fresh for each test.
#
#   program_reset                   no profile folder, no settings of the program
#   profile_from_json JSON [N]      $ProfileN (default 1) written by zpf from JSON text
#   program_start [ARGS...]         start Zentaric.exe (kbsim must serve), wait for its window;
#                                   sets PROGRAM_PID and PROGRAM_OUT (its output file)
#   program_shown [ARGS...]         kbsim served, program_start, and its window shown
#   program_gone [SECS]             wait until PROGRAM_PID has ended
#   program_kill                    "Zentaric.exe /Kill", then wait until it has ended
#   win ARGS...                     winprobe ARGS, which must succeed; its output in $out
#   main_field NAME                 one field (visible, appwindow, ...) of `winprobe main`
#   item_field ID NAME              one field (enabled, checked, ...) of `winprobe item ID`
#   expect_status TEXT WHAT         kbsim status shows the line TEXT
#   screenshot NAME                 the whole screen saved as artefacts/NAME.png; echoes the path
#
# The watchers the program starts (Velmarch.exe) outlive it by up to a second;
# whatever is left of them when the script ends is stopped by its pid, so it
# cannot reach the next test's kbsim.

PROFILE_FOLDER=$WINE_ROOT/home/Documents/Zentaric_E
ARTEFACTS=${ZENTARIC_E2E_ARTEFACTS:-$ZENTARIC_BIN/../artefacts/e2e}
mkdir -p "$ARTEFACTS"

# Velmarch.exe processes of this prefix, by their Linux pids.
_program_watcher_pids() {
  local pid
  for pid in $(pgrep -if 'Velmarch\.exe'); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINE_ROOT/prefix" || continue
    echo "$pid"
  done
}
_program_stop_watchers() {
  local pid started
  for pid in $(_program_watcher_pids); do
    started=$(_e2e_start_time "$pid") || continue
    _e2e_stop_pid "$pid" "$started"
  done
}
e2e_on_exit _program_stop_watchers

program_reset() {
  rm -rf "$PROFILE_FOLDER"
  local reg=$WINE_ROOT/prefix/drive_c/windows/system32/reg.exe
  e2e_run "$reg" delete 'HKCU\Software\Zentaric_Morvane' /f || true
}

profile_from_json() {
  local json=$1 n=${2:-1}
  mkdir -p "$PROFILE_FOLDER"
  printf '%s\n' "$json" >"$E2E_WORK/profile$n.json"
  run zpf.exe build "$(e2e_winpath "$E2E_WORK/profile$n.json")" "$(e2e_winpath "$PROFILE_FOLDER/\$Profile$n")"
  ((rc == 0)) || e2e_fail "zpf could not build profile $n: $(cat "$out")"
}

program_start() {
  e2e_start Zentaric.exe "$@"
  PROGRAM_PID=$E2E_LAST_PID
  PROGRAM_OUT=$E2E_LAST_OUT
  run winprobe.exe wait-main 60
  ((rc == 0)) || e2e_fail "Zentaric.exe showed no main window"
}

_program_window_shown() { [[ $(main_field visible) == 1 ]]; }
program_shown() {
  kbsim_serve
  program_start "$@"
  e2e_wait_until 30 _program_window_shown || e2e_fail "the main window did not show"
}

_program_ended() { ! kill -0 "$PROGRAM_PID" 2>/dev/null || [[ $(awk '{print $3}' "/proc/$PROGRAM_PID/stat" 2>/dev/null) == Z ]]; }
program_gone() { e2e_wait_until "${1:-30}" _program_ended; }

program_kill() {
  run Zentaric.exe /Kill
  ((rc == 0)) || e2e_fail "Zentaric.exe /Kill exited with $rc"
  program_gone 60 || e2e_fail "the running Zentaric.exe did not end after /Kill"
}

win() {
  run winprobe.exe "$@"
  ((rc == 0)) || e2e_fail "winprobe $* failed ($rc): $(cat "$out")"
}

main_field() {
  win main
  sed -nE "s/.*(^| )$1=([^ ]*).*/\2/p" "$out"
}

item_field() {
  win item "$1"
  sed -nE "s/.*(^| )$2=([^ ]*).*/\2/p" "$out"
}

expect_status() {
  local line=$1 what=$2
  _status_shows() { kbsim status && grep -qx "$line" "$out"; }
  e2e_wait_until 30 _status_shows || e2e_fail "$what: kbsim status has no '$line': $(cat "$out")"
}

screenshot() {
  local path=$ARTEFACTS/$1.png
  import -display "$DISPLAY" -window root "$path" 2>>"$E2E_WORK/import.err" || e2e_fail "no screenshot $1"
  echo "$path"
}
