#!/usr/bin/env bash
# Recording a macro in the key editor with real keystrokes: the record
# button's captions and the controls it locks, A and B typed into the editor
# become four rows 50 ms apart with Record Delay off and keep their measured
# spacing with it on, a held key records one press and one release, and what
# OK and the main window's Apply store is the recorded macro played by G1.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/hid_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/program_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/editor_helpers.sh"

program_reset
program_profile_from_json '{"assignments": [], "macros": []}'
program_shown

# G1 has its own function: the single-key view; the macro view has no
# macro yet, so nothing can be recorded.
editor_open 1000
editor_click 1029
_macro_view() { [[ $(editor_field 1019 visible) == 1 ]]; }
e2e_wait_until 20 _macro_view || e2e_fail "no macro view"
[[ $(editor_field 1020 enabled) == 0 ]] || e2e_fail "Record is enabled without a macro"
[[ $(editor_field 1125 visible) == 1 ]] || e2e_fail "the cycle count is hidden for G1"

rows_are() {
  local want=$1
  editor_rows
  [[ $(head -1 "$out") == "rows=$want "* ]]
}

# Records into the current macro what the function given types, ROWS rows:
# each shows in the action list as its key is hooked, so Record is pressed
# again once the last one has.
record() {
  local rows=$1
  shift
  editor_click 1020
  _recording() { [[ $(editor_field 1020 text) == "Stop recording" ]]; }
  e2e_wait_until 20 _recording || e2e_fail "Record did not start: $(cat "$out")"
  [[ $(editor_field 1020 checked) == 1 ]] || e2e_fail "the record button does not look pressed"
  for id in 1017 1018 1126; do
    [[ $(editor_field $id enabled) == 0 ]] || e2e_fail "control $id is enabled while recording"
  done
  editor_focus
  "$@"
  e2e_wait_until 10 rows_are "$rows" || e2e_fail "the recording shows no $rows rows: $(cat "$out")"
  editor_click 1020
  _stopped() { [[ $(editor_field 1020 text) == "recording..." ]]; }
  e2e_wait_until 20 _stopped || e2e_fail "Record did not stop: $(cat "$out")"
  [[ $(editor_field 1020 checked) == 0 ]] || e2e_fail "the record button still looks pressed"
  for id in 1017 1018 1126; do
    [[ $(editor_field $id enabled) == 1 ]] || e2e_fail "control $id stays disabled after recording"
  done
}

add_macro() {
  local count
  count=$(editor_field 1126 count)
  editor_click 1017
  _added() { [[ $(editor_field 1126 count) == $((count + 1)) ]]; }
  e2e_wait_until 20 _added || e2e_fail "Add made no macro"
  [[ $(editor_field 1126 selected) == "$1" ]] || e2e_fail "the new macro is not $1: $(cat "$out")"
  [[ $(editor_field 1020 enabled) == 1 ]] || e2e_fail "Record is disabled with $1 open"
}

# Record Delay off (as the settings start): 50 ms between recorded keys.
[[ $(editor_field 1027 checked) == 0 ]] || e2e_fail "Record Delay starts checked"
add_macro Macro1
type_a_b() { e2e_tap 38; e2e_tap 56; }
record 4 type_a_b
e2e_wait_until 10 rows_are 4 || e2e_fail "not four rows: $(cat "$out")"
expected=$'rows=4 selected=3\nA|↓|50\nA|  ↑|50\nB|↓|50\nB|  ↑|0'
[[ $(cat "$out") == "$expected" ]] || e2e_fail "the rows of Macro1: $(cat "$out")"
[[ $(editor_field 1015 enabled) == 1 ]] || e2e_fail "Apply is not enabled after recording"

# Record Delay on: the measured times, the first press's wait dropped.
editor_click 1027
_delay_on() { [[ $(editor_field 1027 checked) == 1 ]]; }
e2e_wait_until 20 _delay_on || e2e_fail "Record Delay did not check"
e2e_run "$E2E_REG_EXE" query 'HKCU\Software\Zentaric_Morvane\Zentaric\PROFILES' /v RecordDelay
grep -qE 'RecordDelay +REG_SZ +1' "$out" || e2e_fail "RecordDelay is not stored as 1: $(cat "$out")"
add_macro Macro2
# The pause is what the record must measure.
type_a_pause_b() { e2e_tap 38; sleep 0.5; e2e_tap 56; }
record 4 type_a_pause_b
e2e_wait_until 10 rows_are 4 || e2e_fail "not four rows: $(cat "$out")"
mapfile -t rows <"$out"
[[ ${rows[1]} == "A|↓|"* && ${rows[2]} == "A|  ↑|"* && ${rows[3]} == "B|↓|"* && ${rows[4]} == "B|  ↑|0" ]] ||
  e2e_fail "the rows of Macro2: ${rows[*]}"
held=${rows[1]##*|} pause=${rows[2]##*|} held_b=${rows[3]##*|}
((held >= 30 && held < 400)) || e2e_fail "A was held ${held} ms by the record"
((pause >= 450 && pause < 2000)) || e2e_fail "the pause after A is ${pause} ms by the record"
((held_b >= 30 && held_b < 400)) || e2e_fail "B was held ${held_b} ms by the record"

# A held key repeats; the record gets one press and one release.
add_macro Macro3
# Held for 1.5 s: long enough for auto-repeat.
hold_a() { e2e_key_down 38; sleep 1.5; e2e_key_up 38; }
record 2 hold_a
e2e_wait_until 10 rows_are 2 || e2e_fail "holding A did not record two rows: $(cat "$out")"
mapfile -t rows <"$out"
[[ ${rows[1]} == "A|↓|"* && ${rows[2]} == "A|  ↑|0" ]] || e2e_fail "the rows of Macro3: ${rows[*]}"
held=${rows[1]##*|}
((held >= 1000)) || e2e_fail "A held 1.5 s recorded as ${held} ms"
e2e_screenshot editor-macro-view >/dev/null

# Back to Macro1: its rows are still the recorded ones.
program_winprobe editor-select 1126 0
_macro1() { editor_rows; [[ $(sed -n 2p "$out") == 'A|↓|50' ]]; }
e2e_wait_until 20 _macro1 || e2e_fail "Macro1's rows after choosing it again: $(cat "$out")"

# OK, then the main window's Apply: G1 plays Macro1 once, and the file holds
# the three macros as recorded.
editor_click 1
editor_closed
program_apply
program_profile_json
[[ $(program_json 'len(d["macros"])') == 3 ]] || e2e_fail "not three macros: $(cat "$E2E_WORK/dump.json")"
[[ $(program_json '[m["name"] for m in d["macros"]]') == "['Macro1', 'Macro2', 'Macro3']" ]] ||
  e2e_fail "the macro names: $(program_json '[m["name"] for m in d["macros"]]')"
[[ $(program_json '[(a["code"], a["transition"], a["delay"]) for a in d["macros"][0]["actions"]]') == \
  "[(30, 0, 50), (30, 1, 50), (48, 0, 50), (48, 1, 0)]" ]] ||
  e2e_fail "Macro1's actions: $(program_json 'd["macros"][0]["actions"]')"
[[ $(program_json '[(a["index"], a["type"], a["aux"], a["value"]) for a in d["assignments"] if a["index"] == 256]') == \
  "[(256, 4, 1, $(program_json 'd["macros"][0]["id"]'))]" ]] ||
  e2e_fail "G1's assignment: $(program_json '[a for a in d["assignments"] if a["index"] == 256]')"

# And G1 plays it.
log=$E2E_WORK/keylog.log
e2e_keylog_start "$log" >/dev/null
hid_send press G1
hid_send release
e2e_expect_events 30 "$log" '^WM_KEY(DOWN|UP)' \
  "WM_KEYDOWN vk=0x41 scan=0x1e ext=0 up=0 .*extra=$E2E_INJECTED_TAG .*" \
  "WM_KEYUP vk=0x41 scan=0x1e ext=0 up=1 .*extra=$E2E_INJECTED_TAG .*" \
  "WM_KEYDOWN vk=0x42 scan=0x30 ext=0 up=0 .*extra=$E2E_INJECTED_TAG .*" \
  "WM_KEYUP vk=0x42 scan=0x30 ext=0 up=1 .*extra=$E2E_INJECTED_TAG .*"

program_kill
