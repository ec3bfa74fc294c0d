#!/usr/bin/env bash
# Exit from the tray menu while a question or a file dialog of the program
# is open: the save question of a profile switch, Export's file dialog and
# the key editor's question before deleting a macro a key plays. Whatever
# the user then does with the box (here: Yes, or a name and Save), nothing
# is written or exported, the process ends with exit code 0 and the
# keyboard is stand-alone again.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/hid_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/program_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/editor_helpers.sh"

program_reset
# Q (0x10) plays "m"; W (0x11) becomes B.
program_profile_from_json '{
  "assignments": [
    {"index": 16, "type": 4, "aux": 1, "value": 1},
    {"index": 17, "type": 2, "aux": 0, "value": 48}
  ],
  "macros": [{"id": 1, "name": "m", "play_mode": 0, "actions": [{"delay": 10, "code": 30, "transition": 0},
                                                                 {"delay": 0, "code": 30, "transition": 1}]}]
}'
profile=$PROGRAM_PROFILES/\$Profile1
cp "$profile" "$E2E_WORK/before.zpf"
hid_kbsim_serve

box_says() {
  box_text=$1
  _box() { e2e_run winprobe.exe msgbox && ((rc == 0)) && grep -qF "text=$box_text" "$out"; }
  e2e_wait_until 20 _box || e2e_fail "no message box saying: $1 ($(cat "$out"))"
}
_file_dialog() { e2e_run winprobe.exe controls && grep -q '^id=0x47c ' "$out"; }

start_shown() {
  program_start
  e2e_wait_until 30 program_window_shown || e2e_fail "$1: the main window did not show"
  hid_expect_status 'mode: software-controlled' "$1: start-up"
}

# The tray menu's Exit reaches the window inside the box's own loop.
exit_underneath() { program_winprobe post 0x111 32774 0; }

# What the user does with a box still there after Exit (nothing, if the
# program has gone with it); then the program must end.
answer_if_there() {
  local round=$1; shift
  program_gone 5 || true
  if ! program_ended; then
    "$@"
    echo "$round: answered after Exit: $* (rc=$rc)" >&2
  fi
  program_gone 30 || e2e_fail "$round: the program did not end after Exit"
}

ended_cleanly() {
  local round=$1 code=0
  wait "$PROGRAM_PID" || code=$?
  ((code == 0)) || e2e_fail "$round: the program exited with $code"
  cmp -s "$profile" "$E2E_WORK/before.zpf" || e2e_fail "$round: the profile file changed"
  hid_expect_status 'mode: stand-alone' "$round: after Exit"
}

# ---- the save question of a switch, answered Yes after Exit
round='switch question'
start_shown "$round"
program_winprobe command 1138  # Default: unapplied changes
box_says 'Do you want to restore the default settings?'
program_winprobe answer 6
_unapplied() { [[ $(program_item_field 1006 enabled) == 1 ]]; }
e2e_wait_until 20 _unapplied || e2e_fail "$round: the default restore left nothing to apply"
program_winprobe post 0x111 9002 0  # the profile menu: profile 2
box_says 'Save this scene mode setting??'
e2e_screenshot exit-nested-switch-question >/dev/null
exit_underneath "$round"
answer_if_there "$round" e2e_run winprobe.exe answer 6
ended_cleanly "$round"

# ---- Export's file dialog, given a name and saved after Exit
round='export dialog'
exported=$E2E_WORK/exported.zpf
rm -f "$exported"
start_shown "$round"
program_winprobe post 0x111 32777 0  # the button menu's Export
e2e_wait_until 20 _file_dialog || e2e_fail "$round: no file dialog"
exit_underneath "$round"
save_as() { e2e_run winprobe.exe set-text 0x47c "$(e2e_winpath "$exported")" && e2e_run winprobe.exe answer 1; }
answer_if_there "$round" save_as
ended_cleanly "$round"
[[ ! -e $exported ]] || e2e_fail "$round: a profile was exported after Exit"

# ---- the key editor's question before deleting a macro Q plays
round='editor delete question'
start_shown "$round"
editor_open 1007  # the macro button: the macro-only form
program_winprobe editor-select 1126 0
_m() { [[ $(editor_field 1126 selected) == m ]]; }
e2e_wait_until 20 _m || e2e_fail "$round: the macro could not be chosen: $(cat "$out")"
editor_click 1018  # Delete
box_says 'Detect some buttons setting point to the macro,'
exit_underneath "$round"
answer_if_there "$round" e2e_run winprobe.exe answer 6
ended_cleanly "$round"
