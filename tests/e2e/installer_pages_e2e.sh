#!/usr/bin/env bash
# The setup and the uninstaller as a user sees them, page by page. With
# /NOSTART the finish page's "Start Zentaric now" is cleared, and Finish
# starts nothing. Without it the box is ticked, and Finish starts the program
# through the desktop shell (explorer.exe is its parent, not the setup). The
# uninstaller told to remove the profiles and settings removes them, and a
# link inside the profile folder is not followed: the folder it points to
# keeps its files.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/hid_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/program_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/installer_helpers.sh"

# No space in it: lib.sh passes arguments one by one, and NSIS takes /D=
# only unquoted.
dir_win='C:\ZentaricPages'
dir=$(installer_unix_path "$dir_win")
installer_clear_up_at_exit
installer_no_installation "$dir_win"
program_reset
hid_kbsim_serve
hid_send vdev present

readonly SETUP_TITLE="Zentaric Setup" UNINSTALL_TITLE="Zentaric Uninstall"
readonly START_TEXT="Start Zentaric now"
_shown() { installer_probe button "$1" 1 && ((rc == 0)); }
# Presses the main button (Next, Install, Finish, Close) of the window titled
# TITLE once its text is TEXT and it can be pressed.
press() {
  local title=$1 text=$2
  _ready() { installer_probe button "$title" 1 && ((rc == 0)) && grep -qx "enabled=1 text=$text" "$out"; }
  e2e_wait_until 60 _ready || e2e_fail "no '$text' to press in '$title': $(cat "$out")"
  installer_probe answer "$title" 1
  ((rc == 0)) || e2e_fail "could not press '$text' in '$title'"
}
# The language dialog a first setup shows (later ones take the language
# the first one stored): English, as it offers.
language() {
  _asked_or_on() { installer_probe box "Installer Language" && ((rc == 0)) || _shown "$SETUP_TITLE"; }
  e2e_wait_until 60 _asked_or_on || e2e_fail "the setup showed neither its language nor its first page"
  if installer_probe box "Installer Language" && ((rc == 0)); then installer_probe answer "Installer Language" 1; fi
}
# Through the setup's pages to its finish page.
to_finish_page() {
  language
  press "$SETUP_TITLE" "&Next >"
  # The files page goes on to the finish page by itself once done.
  press "$SETUP_TITLE" "&Install"
  _finish() { installer_probe control "$SETUP_TITLE" "$START_TEXT" && ((rc == 0)); }
  e2e_wait_until 60 _finish || e2e_fail "no finish page with '$START_TEXT'"
}
setup_ends() {
  local pid=$1 status=0 what=$2
  _ended() { ! kill -0 "$pid" 2>/dev/null; }
  e2e_wait_until 60 _ended || e2e_fail "$what: the setup did not end"
  wait "$pid" || status=$?
  ((status == 0)) || e2e_fail "$what: the setup ended with $status"
}

# ---- /NOSTART: the box is cleared, Finish starts nothing.
e2e_start "$INSTALLER_SETUP" /NOSTART "/D=$dir_win"
setup=$pid
to_finish_page
[[ $(cat "$out") == "enabled=1 checked=0" ]] || e2e_fail "/NOSTART: the finish page's box: $(cat "$out")"
press "$SETUP_TITLE" "&Finish"
setup_ends "$setup" "/NOSTART"
! program_runs || e2e_fail "/NOSTART: Finish started the program"

# ---- Without it: ticked, and Finish starts it through the shell.
e2e_start "$INSTALLER_SETUP" "/D=$dir_win"
setup=$pid
to_finish_page
[[ $(cat "$out") == "enabled=1 checked=1" ]] || e2e_fail "the finish page's box: $(cat "$out")"
press "$SETUP_TITLE" "&Finish"
setup_ends "$setup" "the setup shown"
e2e_wait_until 60 program_runs || e2e_fail "Finish did not start the program"
e2e_run winprobe.exe wait-main 60
((rc == 0)) || e2e_fail "the program Finish started showed no main window"
started_pid=$(program_main_field pid)
e2e_run procprobe.exe parent Zentaric.exe
grep -qx "pid=$started_pid parent=explorer.exe" "$out" || e2e_fail "Finish did not start it through the shell: $(cat "$out")"
e2e_run Zentaric.exe /Kill
_program_gone_now() { ! program_runs; }
e2e_wait_until 60 _program_gone_now || e2e_fail "the started program did not end with /Kill"

# ---- The uninstaller, told to remove the profiles, with a link among them.
program_profile_from_json '{"assignments": []}' 1
mkdir -p "$E2E_WORK/elsewhere"
echo "not the program's" >"$E2E_WORK/elsewhere/keep.txt"
ln -s "$E2E_WORK/elsewhere" "$PROGRAM_PROFILES/linked"
e2e_run "$E2E_REG_EXE" add 'HKCU\Software\Zentaric_Morvane\Zentaric\PROFILES' /v ACTIVE /d 0 /f
((rc == 0)) || e2e_fail "could not write the program's settings"
# In place (_?=), so that lib.sh knows the process that shows the pages.
e2e_start "$dir/Uninstall.exe" "_?=$dir_win"
uninstaller=$pid
press "$UNINSTALL_TITLE" "&Next >"
_components() { installer_probe tree "$UNINSTALL_TITLE" && ((rc == 0)) && grep -q '^item=1 ' "$out"; }
e2e_wait_until 60 _components || e2e_fail "no components page: $(cat "$out")"
before=$(sed -n 's/^item=1 state=//p' "$out")
installer_probe tick "$UNINSTALL_TITLE" 1
_ticked() { installer_probe tree "$UNINSTALL_TITLE" && [[ $(sed -n 's/^item=1 state=//p' "$out") != "$before" ]]; }
e2e_wait_until 20 _ticked || e2e_fail "the profiles' box did not change: $(cat "$out")"
e2e_screenshot uninstaller-components >/dev/null
press "$UNINSTALL_TITLE" "&Uninstall"
press "$UNINSTALL_TITLE" "&Close"
setup_ends "$uninstaller" "the uninstaller shown"
[[ ! -e $PROGRAM_PROFILES/\$Profile1 ]] || e2e_fail "the profiles were not removed"
[[ -f $E2E_WORK/elsewhere/keep.txt ]] || e2e_fail "removing the profiles went through the link and emptied its folder"
e2e_run "$E2E_REG_EXE" query 'HKCU\Software\Zentaric_Morvane\Zentaric'
((rc != 0)) || e2e_fail "the settings were not removed"
# Wine cannot remove a Unix link through Win32 (Windows removes a junction
# or a symbolic link itself): what is left of the folder is the link alone.
left=$(cd "$PROGRAM_PROFILES" 2>/dev/null && find . -mindepth 1 -maxdepth 1 | tr '\n' ' ')
[[ -z $left || $left == "./linked " ]] || e2e_fail "the profile folder still holds $left"
rm -f "$PROGRAM_PROFILES/linked"
installer_installation_gone || e2e_fail "the uninstall left its traces: $(cat "$out")"
# Run in place, it keeps itself and so its folder; nothing else.
[[ $(cd "$dir" && find . -mindepth 1 | tr '\n' ' ') == "./Uninstall.exe " ]] ||
  e2e_fail "the uninstall left $(cd "$dir" && find . -mindepth 1 | tr '\n' ' ')"
rm -rf "$dir"
