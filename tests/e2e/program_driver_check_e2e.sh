#!/usr/bin/env bash
# A keyboard plugged in while the program runs without its driver: the
# program, which otherwise waits quietly between its looks, hears of the new
# device from the system, asks the user, and on OK starts the driver
# installer from its own folder, which puts the filter beside the program.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/hid_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/program_helpers.sh"

# The program folder as the installer lays it out: the filter only in
# driver\, so the program starts without a driver.
PACKAGE_DIR=${ZENTARIC_PACKAGE_DIR:-$(dirname "$ZENTARIC_BIN")/package}
APP=$E2E_WORK/app
rm -rf "$APP"
cp -r "$PACKAGE_DIR/Zentaric" "$APP" || e2e_fail "no staged program folder in $PACKAGE_DIR"
[[ -f $APP/driver/KbFilter.dll && ! -e $APP/KbFilter.dll ]] || e2e_fail "the staged folder is not laid out as expected"

program_reset
hid_kbsim_serve
hid_send keyboard absent
e2e_start "$APP/Zentaric.exe" /Start
PROGRAM_PID=$pid
started=$EPOCHREALTIME
e2e_run winprobe.exe wait-main 60
((rc == 0)) || e2e_fail "Zentaric.exe showed no main window"

_box() { e2e_run winprobe.exe msgbox && ((rc == 0)); }
# The first look comes 4 s after the start; with no keyboard it asks nothing.
_first_look_passed() { awk -v s="$started" -v n="$EPOCHREALTIME" 'BEGIN {exit !(n - s > 6)}'; }
e2e_wait_until 30 _first_look_passed
_box && e2e_fail "a driver prompt with no keyboard: $(cat "$out")"

# Between looks the program waits for a sign of a change (or two minutes);
# plugging the keyboard in is such a sign.
hid_send keyboard present
plugged=$EPOCHREALTIME
e2e_wait_until 20 _box || e2e_fail "no driver prompt within 20 s of the keyboard coming"
e2e_log "driver prompt $(awk -v a="$plugged" -v b="$EPOCHREALTIME" 'BEGIN {printf "%.1f", b - a}') s after the keyboard came"
grep -qF "Detected the keyboard without installed driver, press confirm to install drive!" "$out" ||
  e2e_fail "the prompt says: $(cat "$out")"

e2e_run winprobe.exe answer 1
((rc == 0)) || e2e_fail "could not press OK on the prompt"
_filter_installed() { cmp -s "$APP/driver/KbFilter.dll" "$APP/KbFilter.dll"; }
e2e_wait_until 30 _filter_installed || e2e_fail "the driver installer did not put the filter beside the program"

program_kill
