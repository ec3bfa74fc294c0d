#!/usr/bin/env bash
# drvsetup, the driver-install aid: with the virtual-input device present it
# starts nothing; absent, it starts QbxHid_Insta11.bat from its own folder
# (also when started from another working folder, where a script of the same
# name waits as a decoy, and from a folder whose name holds the command
# interpreter's own characters); from a folder whose name holds '%' it starts
# nothing rather than have the interpreter expand it; a second copy started
# while the first holds the mutex ends at once without asking the service.
# Always exit code 0. (That the script goes through the system's cmd.exe and
# not the .bat association is not seen here: Wine runs a .bat itself,
# whatever the associations say.)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/hid_helpers.sh"

# A copy of drvsetup with the HID service beside it and a script that only
# leaves a marker, so "started" and "not started" can both be seen.
app=$E2E_WORK/app
elsewhere=$E2E_WORK/elsewhere
mkdir -p "$app" "$elsewhere"
marker=$E2E_WORK/script-ran
decoy_marker=$E2E_WORK/decoy-ran
# A copy of drvsetup, the service and the marking script in FOLDER; the
# script writes its own folder, quoted, into the marker.
aid_in() {
  mkdir -p "$1"
  cp "$ZENTARIC_BIN/drvsetup.exe" "$ZENTARIC_BIN/Parvex.dll" "$1/"
  printf '@echo off\r\necho "%%~dp0">"%s"\r\n' "$(e2e_winpath "$marker")" >"$1/QbxHid_Insta11.bat"
}
aid_in "$app"
odd="$E2E_WORK/app & (x86) ^1"
percent="$E2E_WORK/app 100%PATH%"
aid_in "$odd"
aid_in "$percent"
printf '@echo off\r\necho decoy>"%s"\r\n' "$(e2e_winpath "$decoy_marker")" >"$elsewhere/QbxHid_Insta11.bat"

# drvsetup run from the other folder, to its end: exit code 0 or the test fails.
drvsetup_from_elsewhere() {
  e2e_run -C "$elsewhere" "$1"
  ((rc == 0)) || e2e_fail "drvsetup exited with $rc ($2)"
}
# The script, once started, runs on after drvsetup has ended: a marker that
# has not come after this long is taken as never coming (a started one
# comes within about a second here).
readonly QUIET_SECS=4
no_marker_for_a_while() {
  ! e2e_wait_until "$QUIET_SECS" test -e "$marker" || e2e_fail "$1: the script ran"
  [[ ! -e $decoy_marker ]] || e2e_fail "$1: the script in the current folder ran"
}

hid_kbsim_serve

# Present: nothing started.
hid_send vdev present
drvsetup_from_elsewhere "$app/drvsetup.exe" "device present"
no_marker_for_a_while "device present"

# Absent: its own folder's script runs, not the one in the current folder.
hid_send vdev absent
drvsetup_from_elsewhere "$app/drvsetup.exe" "device absent"
e2e_wait_until 30 test -s "$marker" || e2e_fail "device absent: the script did not run"
marker_folder() { tr -d '\r\n"' <"$marker"; }
[[ $(marker_folder) == "$(e2e_winpath "$app")\\" ]] ||
  e2e_fail "the script ran from '$(tr -d '\r' <"$marker")', not from drvsetup's own folder"
[[ ! -e $decoy_marker ]] || e2e_fail "the script in the current folder ran"
rm -f "$marker"

# The interpreter's own characters in the folder's name stay part of the path.
drvsetup_from_elsewhere "$odd/drvsetup.exe" "a folder with & ( ) ^ in its name"
e2e_wait_until 30 test -s "$marker" || e2e_fail "from '$odd': the script did not run"
[[ $(marker_folder) == "$(e2e_winpath "$odd")\\" ]] ||
  e2e_fail "the script ran from '$(tr -d '\r' <"$marker")', not from '$(e2e_winpath "$odd")'"
rm -f "$marker"
drvsetup_from_elsewhere "$percent/drvsetup.exe" "a folder with % in its name"
no_marker_for_a_while "a folder with % in its name"

# A second copy while the first holds the mutex: gone at once, service never asked.
e2e_start procprobe.exe hold-mutex QuenloMutex20131224 120
holder=$pid
e2e_wait_line 30 "$out" '^held$' || e2e_fail "procprobe could not hold drvsetup's mutex"
drvsetup_from_elsewhere "$app/drvsetup.exe" "second copy"
no_marker_for_a_while "second copy"
e2e_stop "$holder"

# The shipped script beside the real build: absent → kbsim's device installed.
drvsetup_from_elsewhere "$ZENTARIC_BIN/drvsetup.exe" "the build's own folder"
e2e_wait_until 30 hid_vdev_is present || e2e_fail "QbxHid_Insta11.bat beside drvsetup did not install the device"
