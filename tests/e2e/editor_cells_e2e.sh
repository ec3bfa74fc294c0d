#!/usr/bin/env bash
# The action list's cells edited in place, as a user does it: a double click
# on a delay cell stops a running recording and opens a digits-only edit (a
# delay above an hour is cut to the limit with its notice), the key cell and
# the action cell open drop-downs whose pick changes the row, also while a
# recording ran (the cell ends it, so the pick's keystroke is no recorded
# key); OK and the main window's Apply store the edited macro.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/program_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/editor_helpers.sh"

program_reset
# A (0x1E) plays m.
program_profile_from_json '{
  "assignments": [{"index": 30, "type": 4, "aux": 1, "value": 1}],
  "macros": [
    {"id": 1, "name": "m", "play_mode": 0, "actions": [
      {"delay": 10, "code": 30, "transition": 0},
      {"delay": 0, "code": 30, "transition": 1}
    ]}
  ]
}'
program_shown

editor_open 1058
_m() { [[ $(editor_field 1126 selected) == m ]]; }
e2e_wait_until 20 _m || e2e_fail "A's macro is not open: $(cat "$out")"
editor_focus
wid=$(e2e_window_of "$PROGRAM_PID" '^Key editor$')
double_click_cell() {
  local x y w h
  program_winprobe editor-cell 1019 "$1" "$2"
  read -r x y w h < <(sed -nE 's/^rect=([^ ]*).*/\1/p' "$out" | tr -d '\r' | tr ',' ' ')
  e2e_pointer_to "$wid" $((x + w / 2)) $((y + h / 2))
  e2e_xdotool click --repeat 2 --delay 80 1
}
row_is() { editor_rows; [[ $(sed -n "$(($1 + 2))p" "$out") == "$2" ]]; }

# A recording runs; the delay cell's edit ends it.
editor_click 1020
_recording() { [[ $(editor_field 1020 text) == "Stop recording" ]]; }
e2e_wait_until 20 _recording || e2e_fail "Record did not start"
double_click_cell 0 2
_stopped() { [[ $(editor_field 1020 text) == "recording..." ]]; }
e2e_wait_until 20 _stopped || e2e_fail "the delay edit did not stop the recording"
# 3600001, Enter: one more than the limit.
for key in 12 15 19 19 19 19 10; do e2e_tap $key; done
e2e_tap 36
_box() { e2e_run winprobe.exe msgbox && ((rc == 0)); }
e2e_wait_until 20 _box || e2e_fail "no notice for a delay above the limit"
grep -qF 'text=Maximum delay time is:  3600000 (ms)' "$out" || e2e_fail "the notice: $(cat "$out")"
program_winprobe answer 1
e2e_wait_until 20 row_is 0 'A|↓|3600000' || e2e_fail "the delay was not cut to the limit: $(cat "$out")"
[[ $(editor_field 1015 enabled) == 1 ]] || e2e_fail "the delay edit did not enable Apply"

# The key cell: the next key of the choice list (B after A).
double_click_cell 0 0
e2e_tap 116  # Down
e2e_wait_until 20 row_is 0 'B|↓|3600000' || e2e_fail "the key cell's pick: $(cat "$out")"
# The action cell, while a recording runs: up instead of down.
editor_click 1020
e2e_wait_until 20 _recording || e2e_fail "Record did not start again"
double_click_cell 1 1
e2e_wait_until 20 _stopped || e2e_fail "the action cell did not stop the recording"
e2e_tap 111  # Up
e2e_wait_until 20 row_is 1 'A|↓|0' || e2e_fail "the action cell's pick: $(cat "$out")"
e2e_screenshot editor-macro-cells-edited >/dev/null

editor_click 1
editor_closed
program_apply
program_profile_json
[[ $(program_json '[(a["code"], a["transition"], a["delay"]) for a in d["macros"][0]["actions"]]') == \
  "[(48, 0, 3600000), (30, 0, 0)]" ]] || e2e_fail "the stored macro: $(program_json 'd["macros"][0]["actions"]')"

program_kill
