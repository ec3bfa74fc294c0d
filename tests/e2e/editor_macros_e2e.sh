#!/usr/bin/env bash
# The macro panel's macros and rows: adding, renaming by typing, deleting
# (with the question for a macro a key plays), emptying and moving rows, and
# Cancel after all of it leaving the profile file byte for byte as it was
# after the next Apply; then adding a macro for good, with the name counter
# carried over from the last opening and the cycle count held to its range
# as it is typed; and the macro-only form from the main
# window's macro button, which keeps G9's cycle count.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/program_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/editor_helpers.sh"

program_reset
# T (0x14) plays Alpha; G9 (slot 264) plays Beta five times.
program_profile_from_json '{
  "assignments": [
    {"index": 20, "type": 4, "aux": 3, "value": 1},
    {"index": 264, "type": 4, "aux": 5, "value": 2}
  ],
  "macros": [
    {"id": 1, "name": "Alpha", "play_mode": 0, "actions": [
      {"delay": 10, "code": 30, "transition": 0},
      {"delay": 20, "code": 30, "transition": 1},
      {"delay": 30, "code": 48, "transition": 0},
      {"delay": 0, "code": 48, "transition": 1}
    ]},
    {"id": 2, "name": "Beta", "play_mode": 0, "actions": [
      {"delay": 0, "code": 31, "transition": 0}
    ]}
  ]
}'
profile=$PROGRAM_PROFILES/\$Profile1
program_shown
# What the file is once the program has applied it unchanged. Apply sent,
# not posted: the file is written once the send returns.
program_winprobe send 0x111 1006 0
cp "$profile" "$E2E_WORK/before.zpf"

box_says() {
  _box() { e2e_run winprobe.exe msgbox && ((rc == 0)); }
  e2e_wait_until 20 _box || e2e_fail "no message box for: $1"
  grep -qF "text=$1" "$out" || e2e_fail "the message box says: $(cat "$out")"
}
rows_read() { editor_rows; sed 1d "$out" | tr '\n' ' '; }

# A (its own function) in macro mode for the first time: the first macro
# is chosen and its rows are shown.
editor_open 1058
editor_click 1029
_alpha() { [[ $(editor_field 1126 selected) == Alpha ]]; }
e2e_wait_until 20 _alpha || e2e_fail "the first macro is not chosen: $(cat "$out")"
[[ $(rows_read) == 'A|↓|10 A|  ↑|20 B|↓|30 B|  ↑|0 ' ]] || e2e_fail "Alpha's rows: $(rows_read)"

# Rows: the second (A up) goes down one, then to the top; the last goes.
program_winprobe editor-pick-row 1019 1
editor_click 1025
_moved_down() { [[ $(rows_read) == 'A|↓|10 B|↓|30 A|  ↑|20 B|  ↑|0 ' ]]; }
e2e_wait_until 20 _moved_down || e2e_fail "Down: $(rows_read)"
editor_click 1023
_moved_top() { [[ $(rows_read) == 'A|  ↑|20 A|↓|10 B|↓|30 B|  ↑|0 ' ]]; }
e2e_wait_until 20 _moved_top || e2e_fail "To top: $(rows_read)"
editor_rows
[[ $(head -1 "$out") == "rows=4 selected=0"* ]] || e2e_fail "the moved row is not selected: $(head -1 "$out")"
program_winprobe editor-pick-row 1019 3
editor_click 1021
_deleted() { [[ $(rows_read) == 'A|  ↑|20 A|↓|10 B|↓|30 ' ]]; }
e2e_wait_until 20 _deleted || e2e_fail "Delete: $(rows_read)"

# Emptying asks first; No keeps the rows, Yes empties the list.
editor_click 1022
box_says 'Really need to empty the macro action??'
program_winprobe answer 7
e2e_wait_until 20 _deleted || e2e_fail "No emptied the list: $(rows_read)"
editor_click 1022
box_says 'Really need to empty the macro action??'
program_winprobe answer 6
_empty() { [[ $(rows_read) == '' ]]; }
e2e_wait_until 20 _empty || e2e_fail "Yes left rows: $(rows_read)"

# A new macro, renamed as typed: every keystroke renames it.
editor_click 1017
_macro1() { [[ $(editor_field 1126 selected) == Macro1 ]]; }
e2e_wait_until 20 _macro1 || e2e_fail "Add did not make Macro1: $(cat "$out")"
read -r x y w h < <(editor_field 1126 rect | tr ',' ' ')
editor_focus
e2e_pointer_to "$(e2e_window_of "$PROGRAM_PID" '^Key editor$')" $((x + w / 2)) $((y + 14))
e2e_xdotool click 1
e2e_tap 115  # End
e2e_tap 22   # Backspace
entries_are() { program_winprobe editor-entries 1126 && [[ $(tr -d '\r' <"$out" | tr '\n' ' ') == "$1" ]]; }
_renamed_macro() { [[ $(editor_field 1126 text) == Macro ]] && entries_are 'Alpha Beta Macro '; }
e2e_wait_until 20 _renamed_macro || e2e_fail "Backspace did not rename Macro1: $(cat "$out")"
e2e_tap 52   # z
_renamed() { entries_are 'Alpha Beta Macroz '; }
e2e_wait_until 20 _renamed || e2e_fail "typing did not rename the macro: $(cat "$out")"

# Deleting the new macro asks nothing; deleting Alpha, which T plays, asks.
editor_click 1018
_two() { [[ $(editor_field 1126 count) == 2 ]]; }
e2e_wait_until 20 _two || e2e_fail "the new macro was not deleted: $(cat "$out")"
e2e_run winprobe.exe msgbox
((rc == 1)) || e2e_fail "deleting a new macro asked: $(cat "$out")"
program_winprobe editor-select 1126 0
e2e_wait_until 20 _alpha || e2e_fail "Alpha could not be chosen: $(cat "$out")"
editor_click 1018
box_says 'Detect some buttons setting point to the macro,'
program_winprobe answer 6
_beta_left() { [[ $(editor_field 1126 count) == 1 && $(editor_field 1126 selected) == Beta ]]; }
e2e_wait_until 20 _beta_left || e2e_fail "Alpha was not deleted: $(cat "$out")"

# Cancel: nothing of it reaches the profile, not even after Apply.
editor_click 2
editor_closed
program_winprobe send 0x111 1006 0
cmp -s "$profile" "$E2E_WORK/before.zpf" || e2e_fail "Cancel changed the profile file"

# For good now: the name counter goes on from the last opening.
editor_open 1058
editor_click 1029
e2e_wait_until 20 _alpha || e2e_fail "the first macro is not chosen again: $(cat "$out")"
editor_click 1017
_macro2() { [[ $(editor_field 1126 selected) == Macro2 ]]; }
e2e_wait_until 20 _macro2 || e2e_fail "the second opening's Add did not make Macro2: $(cat "$out")"
# The cycle count is held to 1..9999 as it is typed.
program_winprobe editor-set-text 1125 0
[[ $(editor_field 1125 text) == 1 ]] || e2e_fail "a cycle count of 0 shows: $(cat "$out")"
program_winprobe editor-set-text 1125 10000
[[ $(editor_field 1125 text) == 9999 ]] || e2e_fail "a cycle count of 10000 shows: $(cat "$out")"
editor_click 1
editor_closed
program_apply
program_profile_json
[[ $(program_json '[m["name"] for m in d["macros"]]') == "['Alpha', 'Beta', 'Macro2']" ]] ||
  e2e_fail "the macros: $(program_json '[m["name"] for m in d["macros"]]')"
[[ $(program_json '[(a["type"], a["aux"], a["value"]) for a in d["assignments"] if a["index"] == 30]') == \
  "[(4, 9999, $(program_json 'd["macros"][2]["id"]'))]" ]] ||
  e2e_fail "A's assignment: $(program_json '[a for a in d["assignments"] if a["index"] == 30]')"

# The macro button: G9's editor in its macro-only form.
editor_open 1007
[[ $(editor_field 1019 visible) == 1 ]] || e2e_fail "the macro-only form shows no macro panel"
for id in 1125 1130; do
  [[ $(editor_field $id visible) == 0 ]] || e2e_fail "the macro-only form shows control $id"
done
for id in 1028 1030 1031 1032; do
  [[ $(editor_field $id enabled) == 0 ]] || e2e_fail "the macro-only form has control $id enabled"
done
[[ $(editor_field 1126 selected) == Beta ]] || e2e_fail "G9's macro is not chosen: $(cat "$out")"
e2e_screenshot editor-macro-only-form >/dev/null
editor_click 1
editor_closed
program_apply
program_profile_json
[[ $(program_json '[(a["type"], a["aux"], a["value"]) for a in d["assignments"] if a["index"] == 264]') == "[(4, 5, 2)]" ]] ||
  e2e_fail "G9's assignment: $(program_json '[a for a in d["assignments"] if a["index"] == 264]')"

program_kill
