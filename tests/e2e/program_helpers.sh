# Zentaric.exe started, driven and ended, with the prefix's profiles and
# settings made fresh for each test. Sourced by the program_*, editor_*,
# profile_dialog*, watcher, soak and installer tests (see lib.sh for $rc and
# $out).
#
#   PROGRAM_PROFILES                  the prefix's profile folder ($Profile1 ... live there)
#   program_reset                     no profile folder, no settings of the program
#   program_profile_from_json JSON [N]  $ProfileN (default 1) written by zpf from JSON text
#   program_profile_json [N]          `zpf dump --json` of $ProfileN (default 1) into $E2E_WORK/dump.json
#   program_json EXPR                 python3 expression over that dump (`d`), printed
#   program_start [ARGS...]           start Zentaric.exe (kbsim must serve), wait for its window;
#                                     sets PROGRAM_PID and PROGRAM_OUT (its output file)
#   program_shown [ARGS...]           kbsim served, program_start, and its window shown
#   program_window_shown              predicate: the main window is visible
#   program_ended                     predicate: PROGRAM_PID has ended
#   program_gone [SECS]               wait until PROGRAM_PID has ended (30 s); 1 if it has not
#   program_kill                      "Zentaric.exe /Kill", then wait until it has ended
#   program_runs                      predicate: the program's single-instance mutex exists
#   program_winprobe ARGS...          winprobe ARGS, which must succeed: $rc, $out
#   program_main_field NAME           one field (visible, appwindow, ...) of `winprobe main`
#   program_item_field ID NAME        one field (enabled, checked, ...) of `winprobe item ID`
#   program_apply                     the main window's Apply, waited for until it is disabled again
#   program_setting SECTION NAME      a value of the program's settings section (a REG_SZ), empty when absent
#   program_set SECTION NAME VALUE    writes one with reg.exe (before the start: the program reads them then)
#   program_profile_winpath [N]       $ProfileN's path (default 1) as the program names it: in the
#                                     Documents folder the system gives it, not PROGRAM_PROFILES' Z: form
#
# The watchers the program starts (Velmarch.exe) outlive it by up to a second;
# whatever is left of them when the script ends is stopped by its pid, so it
# cannot reach the next test's kbsim.

[[ -n ${_program_helpers_sourced:-} ]] && return 0
_program_helpers_sourced=1
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/hid_helpers.sh"

PROGRAM_PROFILES=$WINE_ROOT/home/Documents/Zentaric_E
PROGRAM_PID=
PROGRAM_OUT=

# Velmarch.exe processes of this prefix, by their Linux pids.
_program_watcher_pids() {
  local pid
  for pid in $(pgrep -if 'Velmarch\.exe'); do
    # One that has just ended has no environment left to read.
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINE_ROOT/prefix" || continue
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
  rm -rf "$PROGRAM_PROFILES"
  e2e_run "$E2E_REG_EXE" delete 'HKCU\Software\Zentaric_Morvane' /f
}

program_profile_from_json() {
  local json=$1 n=${2:-1}
  mkdir -p "$PROGRAM_PROFILES"
  printf '%s\n' "$json" >"$E2E_WORK/profile$n.json"
  e2e_run zpf.exe build "$(e2e_winpath "$E2E_WORK/profile$n.json")" "$(e2e_winpath "$PROGRAM_PROFILES/\$Profile$n")"
  ((rc == 0)) || e2e_fail "zpf could not build profile $n: $(cat "$out")"
}

program_profile_json() {
  local n=${1:-1}
  e2e_run zpf.exe dump --json "$(e2e_winpath "$PROGRAM_PROFILES/\$Profile$n")"
  ((rc == 0)) || e2e_fail "zpf dump of profile $n failed ($rc): $(cat "$out")"
  tr -d '\r' <"$out" >"$E2E_WORK/dump.json"
}

program_json() {
  python3 -c 'import json, sys; d = json.load(open(sys.argv[1], encoding="utf-8")); print(eval(sys.argv[2]))' \
    "$E2E_WORK/dump.json" "$1"
}

program_start() {
  e2e_start Zentaric.exe "$@"
  PROGRAM_PID=$pid
  PROGRAM_OUT=$out
  e2e_run winprobe.exe wait-main 60
  ((rc == 0)) || e2e_fail "Zentaric.exe showed no main window"
}

program_window_shown() { [[ $(program_main_field visible) == 1 ]]; }
program_shown() {
  hid_kbsim_serve
  program_start "$@"
  e2e_wait_until 30 program_window_shown || e2e_fail "the main window did not show"
}

program_ended() { ! kill -0 "$PROGRAM_PID" 2>/dev/null || [[ $(awk '{print $3}' "/proc/$PROGRAM_PID/stat" 2>/dev/null) == Z ]]; }
program_gone() { e2e_wait_until "${1:-30}" program_ended; }

program_kill() {
  e2e_run Zentaric.exe /Kill
  ((rc == 0)) || e2e_fail "Zentaric.exe /Kill exited with $rc"
  program_gone 60 || e2e_fail "the running Zentaric.exe did not end after /Kill"
}

program_runs() {
  e2e_run procprobe.exe mutex Zentaric_Mutex
  ((rc == 0)) || e2e_fail "procprobe mutex exited with $rc"
  grep -qx 'mutex=present' "$out"
}

program_winprobe() {
  e2e_run winprobe.exe "$@"
  ((rc == 0)) || e2e_fail "winprobe $* failed ($rc): $(cat "$out")"
}

program_main_field() {
  program_winprobe main
  sed -nE "s/.*(^| )$1=([^ ]*).*/\2/p" "$out"
}

program_item_field() {
  program_winprobe item "$1"
  sed -nE "s/.*(^| )$2=([^ ]*).*/\2/p" "$out"
}

program_apply() {
  _program_apply_on() { [[ $(program_item_field 1006 enabled) == 1 ]]; }
  e2e_wait_until 20 _program_apply_on || e2e_fail "the main window's Apply is not enabled"
  program_winprobe command 1006
  _program_apply_off() { [[ $(program_item_field 1006 enabled) == 0 ]]; }
  e2e_wait_until 20 _program_apply_off || e2e_fail "the main window's Apply did not apply"
}

_program_settings_key='HKCU\Software\Zentaric_Morvane\Zentaric'
program_setting() {
  e2e_run "$E2E_REG_EXE" query "$_program_settings_key\\$1" /v "$2"
  sed -nE "s/^ +$2 +REG_SZ +(.*)\$/\\1/p" "$out" | tr -d '\r'
}
program_set() {
  e2e_run "$E2E_REG_EXE" add "$_program_settings_key\\$1" /v "$2" /d "$3" /f
  ((rc == 0)) || e2e_fail "reg add $1 $2: $(cat "$out")"
}

program_profile_winpath() {
  local documents
  e2e_run "$E2E_REG_EXE" query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' /v Personal
  documents=$(sed -nE 's/^ +Personal +REG_SZ +(.*)$/\1/p' "$out" | tr -d '\r')
  [[ -n $documents ]] || e2e_fail "no Documents folder in the prefix's settings: $(cat "$out")"
  echo "$documents\\Zentaric_E\\\$Profile${1:-1}"
}
