#!/usr/bin/env bash
# Exit while a macro plays: the macro stops before the keyboard is handed
# back, no key stays down, the process ends with exit code 0 — several times
# in a row, since a thread touching freed data would show only sometimes.
# Without the filter library the way out is the same.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/hid_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/program_helpers.sh"

program_reset
# G1: 40 presses of A, 50 ms apart: two seconds of playing.
actions=
for ((i = 0; i < 40; i++)); do
  actions+='{"delay": 25, "code": 30, "transition": 0}, {"delay": 25, "code": 30, "transition": 1}, '
done
program_profile_from_json "{\"assignments\": [{\"index\": 256, \"type\": 4, \"aux\": 1, \"value\": 1}],
  \"macros\": [{\"id\": 1, \"name\": \"long\", \"play_mode\": 0, \"actions\": [${actions%, }]}]}"
hid_kbsim_serve
log=$E2E_WORK/keylog.log
e2e_keylog_start "$log" >/dev/null
keys='^WM_KEY(DOWN|UP) vk=0x41'

for round in 1 2 3; do
  : >"$log"
  program_start /Start
  hid_expect_status 'mode: software-controlled' "round $round: start-up"
  hid_send press G1
  hid_send release
  e2e_wait_line 30 "$log" '^[0-9]+ WM_KEYDOWN vk=0x41' || e2e_fail "round $round: the macro did not start"
  program_winprobe post 0x111 32774 0  # Exit from the tray menu
  rc=0
  wait "$PROGRAM_PID" || rc=$?
  ((rc == 0)) || e2e_fail "round $round: the program exited with $rc"
  hid_expect_status 'mode: stand-alone' "round $round: after Exit"
  presses=$(e2e_log_events "$log" "$keys" | wc -l)
  ((presses < 80)) || e2e_fail "round $round: the macro played to its end ($presses events): not stopped"
  last=$(e2e_log_events "$log" "$keys" | tail -n 1)
  [[ $last == WM_KEYUP* ]] || e2e_fail "round $round: A stayed down: $last"
done

# No filter library at all: start-up goes on, Exit still ends with 0.
folder=$E2E_WORK/no-filter
mkdir -p "$folder"
cp "$ZENTARIC_BIN"/Zentaric.exe "$ZENTARIC_BIN"/*.dll "$folder/"
cp -r "$ZENTARIC_BIN/Skins" "$folder/"
rm -f "$folder/KbFilter.dll"
start_from() { e2e_start "$1/Zentaric.exe" /Start; PROGRAM_PID=$pid; }
start_from "$folder"
e2e_run winprobe.exe wait-main 60
((rc == 0)) || e2e_fail "without the filter the program showed no window"
program_winprobe post 0x111 32774 0
rc=0
wait "$PROGRAM_PID" || rc=$?
((rc == 0)) || e2e_fail "without the filter Exit ended with $rc"
