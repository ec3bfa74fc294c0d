#!/usr/bin/env bash
# drvsetup, the driver-install aid: with the virtual-input device present it
# starts nothing; absent, it starts QbxHid_Insta11.bat from its own folder
# (also when started from another working folder, where a script of the same
# name waits as a decoy); a second copy started while the first holds the
# mutex ends at once without asking the service. Always exit code 0.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/hid_helpers.sh"

# A copy of drvsetup with the HID service beside it and a script that only
# leaves a marker, so "started" and "not started" can both be seen.
app=$E2E_WORK/app
elsewhere=$E2E_WORK/elsewhere
mkdir -p "$app" "$elsewhere"
cp "$ZENTARIC_BIN/drvsetup.exe" "$ZENTARIC_BIN/Parvex.dll" "$app/"
marker=$E2E_WORK/script-ran
decoy_marker=$E2E_WORK/decoy-ran
printf '@echo off\r\necho %%~dp0>"%s"\r\n' "$(e2e_winpath "$marker")" >"$app/QbxHid_Insta11.bat"
printf '@echo off\r\necho decoy>"%s"\r\n' "$(e2e_winpath "$decoy_marker")" >"$elsewhere/QbxHid_Insta11.bat"

# drvsetup run from the other folder, to its end: exit code 0 or the test fails.
drvsetup_from_elsewhere() {
  local status=0
  (cd "$elsewhere" && e2e_run "$1") || status=$?
  ((status == 0)) || e2e_fail "drvsetup exited with $status ($2)"
}
vdev_is() { kbsim status && grep -qx "vdev: $1" "$out"; }
# The script, once started, runs on after drvsetup has ended: a marker that
# has not come after this long is taken as never coming (a started one
# comes within about a second here).
readonly QUIET_SECS=4
no_marker_for_a_while() {
  ! e2e_wait_until "$QUIET_SECS" test -e "$marker" || e2e_fail "$1: the script ran"
  [[ ! -e $decoy_marker ]] || e2e_fail "$1: the script in the current folder ran"
}

kbsim_serve

# Present: nothing started.
send vdev present
drvsetup_from_elsewhere "$app/drvsetup.exe" "device present"
no_marker_for_a_while "device present"

# Absent: its own folder's script runs, not the one in the current folder.
send vdev absent
drvsetup_from_elsewhere "$app/drvsetup.exe" "device absent"
e2e_wait_until 30 test -s "$marker" || e2e_fail "device absent: the script did not run"
[[ $(tr -d '\r\n' <"$marker") == "$(e2e_winpath "$app")\\" ]] ||
  e2e_fail "the script ran from '$(tr -d '\r' <"$marker")', not from drvsetup's own folder"
[[ ! -e $decoy_marker ]] || e2e_fail "the script in the current folder ran"
rm -f "$marker"

# A second copy while the first holds the mutex: gone at once, service never asked.
e2e_start procprobe.exe hold-mutex QuenloMutex20131224 120
holder=$E2E_LAST_PID
e2e_wait_line 30 "$E2E_LAST_OUT" '^held$' || e2e_fail "procprobe could not hold drvsetup's mutex"
drvsetup_from_elsewhere "$app/drvsetup.exe" "second copy"
no_marker_for_a_while "second copy"
e2e_stop "$holder"

# The shipped script beside the real build: absent → kbsim's device installed.
drvsetup_from_elsewhere "$ZENTARIC_BIN/drvsetup.exe" "the build's own folder"
e2e_wait_until 30 vdev_is present || e2e_fail "QbxHid_Insta11.bat beside drvsetup did not install the device"
