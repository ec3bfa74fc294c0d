#!/usr/bin/env bash
# What the open key editor keeps others from doing: switching the profile is
# refused with its message while the editor is open for any key, and the
# macro-light key is refused while it is open for a G-key (the bank stays),
# but works while it is open for a plain key. Exit with the editor open
# closes it as Cancel does and ends the program.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/hid_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/program_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/editor_helpers.sh"

program_reset
program_profile_from_json '{"assignments": [], "macros": []}'
program_profile_from_json '{"assignments": [{"index": 16, "type": 2, "aux": 0, "value": 48}], "macros": []}' 2
program_shown
hid_expect_status 'light: 05 02' "start-up"

box_says() {
  _box() { e2e_run winprobe.exe msgbox && ((rc == 0)); }
  e2e_wait_until 20 _box || e2e_fail "no message box for: $1"
  grep -qF "text=$1" "$out" || e2e_fail "the message box says: $(cat "$out")"
}
no_box() { e2e_run winprobe.exe msgbox; ((rc == 1)); }

# The profile menu's second profile, with the editor open for Q.
editor_open 1044
program_winprobe command 9002
box_says '当快速切换情景模式时，您首先必须关闭编辑对话框.'
program_winprobe answer 1
e2e_wait_until 20 no_box || e2e_fail "the refusal stayed open"
[[ $(program_item_field 1005 text) == *Profile1* ]] || e2e_fail "the profile changed: $(cat "$out")"
e2e_run winprobe.exe editor
((rc == 0)) || e2e_fail "the refusal closed the editor"
# The macro-light key works while the editor edits a plain key.
hid_send light-key
hid_expect_status 'light: 05 03' "bank B with the editor open for Q"
e2e_run winprobe.exe msgbox
((rc == 1)) || e2e_fail "the macro-light key was refused for Q: $(cat "$out")"
hid_send light-key
hid_expect_status 'light: 05 02' "bank A again"
editor_click 2
editor_closed

# Open for G1: the macro-light key is refused and the bank stays.
editor_open 1000
hid_send light-key
box_says 'You are editing a macro buttons, can not switch the macro light!'
program_winprobe answer 1
e2e_wait_until 20 no_box || e2e_fail "the refusal stayed open"
hid_kbsim status
grep -qx 'light: 05 02' "$out" || e2e_fail "the bank changed under the editor: $(cat "$out")"
[[ $(program_item_field 1000 text | tr -d '\r') != B1 ]] || e2e_fail "G1's caption turned to bank B"
editor_click 2
editor_closed
hid_send light-key
hid_expect_status 'light: 05 03' "bank B once the editor is closed"

# The switch is taken once the editor is closed.
program_winprobe command 9002
_switched() { [[ $(program_item_field 1005 text) == *Profile2* ]]; }
e2e_wait_until 20 _switched || e2e_fail "the profile did not switch with the editor closed: $(cat "$out")"

# Exit with the editor open: it goes as by Cancel, the program ends.
editor_open 1044
editor_focus
e2e_tap 56
e2e_run Zentaric.exe /Kill
((rc == 0)) || e2e_fail "Zentaric.exe /Kill exited with $rc"
program_gone 60 || e2e_fail "the program did not end with the editor open"
hid_expect_status 'mode: stand-alone' "after /Kill"
