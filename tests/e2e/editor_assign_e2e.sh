#!/usr/bin/env bash
# Assigning keys in the key editor and seeing them act: a key captured in the
# single-key view (Enter and Escape captured like any key, never closing the
# dialog), a multimedia key and a function chosen from their lists; after OK
# and the main window's Apply the profile file holds them and typing the keys
# into keylog shows them work. Capturing the edited key itself gives it its
# own function back.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/program_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/editor_helpers.sh"

program_reset
program_profile_from_json '{"assignments": [], "macros": []}'
program_shown

key_text_is() { [[ $(editor_field 1127 text) == "$1" ]]; }

# Q: its own function. The single-key button changes nothing then; a key
# pressed is captured. Enter and Escape are keys like others here.
editor_open 1044
[[ $(editor_field 1127 visible) == 1 ]] || e2e_fail "Q opens without the key input"
editor_click 1028
[[ $(editor_field 1015 enabled) == 0 ]] || e2e_fail "the single-key button in mode 0 made a change"
editor_focus
e2e_tap 36
e2e_wait_until 10 key_text_is Enter || e2e_fail "Enter was not captured: $(cat "$out")"
e2e_tap Escape  # keycode 9: xdotool takes a lone digit for its key
e2e_wait_until 10 key_text_is Esc || e2e_fail "Escape was not captured: $(cat "$out")"
e2e_run winprobe.exe editor
((rc == 0)) || e2e_fail "Enter or Escape closed the editor"
e2e_tap 56
e2e_wait_until 10 key_text_is B || e2e_fail "B was not captured: $(cat "$out")"
[[ $(editor_field 1015 enabled) == 1 ]] || e2e_fail "a captured key did not enable Apply"
e2e_screenshot editor-single-key-captured >/dev/null
editor_click 1
editor_closed

# Q again: it opens showing B. The filter still passes Q (nothing is
# applied yet), so Q itself can be captured: that is Q's own function.
editor_open 1044
[[ $(editor_field 1127 text) == B ]] || e2e_fail "Q's editor does not show B: $(cat "$out")"
editor_focus
e2e_tap 24
e2e_wait_until 10 key_text_is Q || e2e_fail "Q was not captured: $(cat "$out")"
editor_click 1
editor_closed

# R sends B: after OK the main window marks R and describes it.
[[ $(program_item_field 1047 checked) == 0 ]] || e2e_fail "R is marked before it has an assignment"
editor_open 1047
editor_focus
e2e_tap 56
e2e_wait_until 10 key_text_is B || e2e_fail "B was not captured for R: $(cat "$out")"
editor_click 1
editor_closed
[[ $(program_item_field 1047 checked) == 1 ]] || e2e_fail "R is not marked after OK: $(cat "$out")"

# W: a multimedia key, Mute (entry 7). Escape in a view without the capture
# hook leaves the dialog open too.
editor_open 1045
editor_click 1030
_media() { [[ $(editor_field 1128 visible) == 1 ]]; }
e2e_wait_until 20 _media || e2e_fail "no multimedia view"
program_winprobe editor-select 1128 7
[[ $(editor_field 1128 selected) == Mute ]] || e2e_fail "entry 7 is not Mute: $(cat "$out")"
editor_focus
e2e_tap Escape  # keycode 9: xdotool takes a lone digit for its key
e2e_run winprobe.exe editor
((rc == 0)) || e2e_fail "Escape closed the editor in the multimedia view"
editor_click 1
editor_closed

# E: a function, Copy (entry 4).
editor_open 1046
editor_click 1031
_function() { [[ $(editor_field 1129 visible) == 1 ]]; }
e2e_wait_until 20 _function || e2e_fail "no function view"
program_winprobe editor-select 1129 4
[[ $(editor_field 1129 selected) == Copy ]] || e2e_fail "entry 4 is not Copy: $(cat "$out")"
editor_click 1
editor_closed

program_apply
program_profile_json
assignment() { program_json "[(a['type'], a['aux'], a['value']) for a in d['assignments'] if a['index'] == $1]"; }
# Type 0, its own function; the value keeps the captured code, which type 0
# never reads.
[[ $(assignment 16) == "[(0, 0, 16)]" ]] || e2e_fail "Q capturing itself stored $(assignment 16)"
[[ $(assignment 19) == "[(2, 0, 48)]" ]] || e2e_fail "R's assignment: $(assignment 19)"
[[ $(assignment 17) == "[(7, 0, 7)]" ]] || e2e_fail "W's assignment: $(assignment 17)"
[[ $(assignment 18) == "[(8, 0, 4)]" ]] || e2e_fail "E's assignment: $(assignment 18)"

log=$E2E_WORK/keylog.log
e2e_keylog_start "$log" >/dev/null
keys='^WM_KEY(DOWN|UP)'
e2e_press_until_arrives "$log" 27 '^WM_KEY(DOWN|UP) vk=0x42 scan=0x30' || e2e_fail "R never arrived as B"
: >"$log"
e2e_tap 25
e2e_expect_events 20 "$log" "$keys" \
  "WM_KEYDOWN vk=0xad scan=0x20 ext=1 up=0 .*extra=$E2E_INJECTED_TAG .*" \
  "WM_KEYUP vk=0xad scan=0x20 ext=1 up=1 .*extra=$E2E_INJECTED_TAG .*"
: >"$log"
e2e_tap 26
e2e_expect_events 20 "$log" "^WM_KEY(DOWN|UP) .*extra=$E2E_INJECTED_TAG" \
  "WM_KEYDOWN vk=0x11 .*" \
  "WM_KEYDOWN vk=0x43 .*" \
  "WM_KEYUP vk=0x43 .*" \
  "WM_KEYUP vk=0x11 .*"

program_kill
