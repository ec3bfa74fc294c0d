#!/usr/bin/env bash
# A picture of the profile dialog that goes missing while the program runs
# (drawn at the first opening, given back while the program sat in the
# tray, gone at the next opening): the program ends the orderly way, as for
# a picture of the main window: its own stand-alone request comes before the
# watcher's, the tray icon goes, exit code 0.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/hid_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/program_helpers.sh"

program_reset
# A copy of the program folder, so the picture goes from this test's alone.
folder=$E2E_WORK/program
mkdir -p "$folder"
cp "$ZENTARIC_BIN"/Zentaric.exe "$ZENTARIC_BIN"/Velmarch.exe "$ZENTARIC_BIN"/*.dll "$folder/"
cp -r "$ZENTARIC_BIN/Skins" "$folder/"
hid_kbsim_serve
e2e_start "$folder/Zentaric.exe"
PROGRAM_PID=$pid
e2e_run winprobe.exe wait-main 60
((rc == 0)) || e2e_fail "the program showed no main window"
e2e_wait_until 30 program_window_shown || e2e_fail "the main window did not show"
hid_expect_status 'mode: software-controlled' "start-up"

_dialog_open() { e2e_run winprobe.exe list 1007 && ((rc == 0)); }
_dialog_closed() { e2e_run winprobe.exe list 1007; ((rc == 1)); }
program_winprobe command 1005
e2e_wait_until 20 _dialog_open || e2e_fail "the profile button opened no dialog"
program_winprobe dlg-command 2  # Cancel
e2e_wait_until 20 _dialog_closed || e2e_fail "the profile dialog did not close"
# To the tray: every face of a window not on screen is given back.
program_winprobe command 1124
_hidden() { [[ $(program_main_field visible) == 0 ]]; }
e2e_wait_until 20 _hidden || e2e_fail "Close did not hide the window"

rm "$folder/Skins/Profile_over.jpg"
modes_zero() { grep -c ' SetFeature .* payload=0A01000000000000 ' "$HID_KBSIM_OUT" || true; }
# The main window's commands arrive while it sits in the tray, as the
# profile menu's would.
program_winprobe command 1005
program_gone 30 || e2e_fail "the program did not end without the profile dialog's picture"
code=0
wait "$PROGRAM_PID" || code=$?
((code == 0)) || e2e_fail "the program ended with exit code $code"
# The program's own request at once, the watcher's once it sees the mutex go.
_two_modes() { (($(modes_zero) >= 2)); }
e2e_wait_until 20 _two_modes || e2e_fail "only $(modes_zero) stand-alone request(s): the program skipped its way out"
