#!/usr/bin/env bash
# A hung Zentaric beside an installed one — procprobe's stand-in, run as
# Zentaric.exe: it holds the program's mutex and has a main window of the
# program's class and marker that answers no message. The silent upgrade and
# the silent uninstall each end within their bound (30 s for the program to
# go, which covers the "/Kill" they start) with exit code 5, and nothing is
# replaced or removed; the "/Kill" they started ends by itself. A first
# installation into another folder meanwhile gives up the same way and
# leaves that folder as it found it: the Zentaric.exe it wrote there to send
# "/Kill" goes again. Once the stand-in is gone, the uninstall goes through.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/hid_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/program_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/installer_helpers.sh"

dir_win='C:\Zentaric hung'
dir=$(installer_unix_path "$dir_win")
setup_win=$(e2e_winpath "$INSTALLER_SETUP")
installer_clear_up_at_exit
installer_no_installation "$dir_win"
program_reset
hid_kbsim_serve
hid_send vdev present

# Runs LINE as the list of programs would, to its end (at most 120 s); sets
# $status (its exit code) and $took (ms).
run_line() {
  local started
  started=$(e2e_now_us)
  e2e_run -t 120 installprobe.exe run "$1"
  took=$((($(e2e_now_us) - started) / 1000))
  ((rc == 0)) || e2e_fail "$2: could not be run to its end in 120 s ($rc): $(cat "$out")"
  status=$(sed -n 's/^exit=//p' "$out")
}
fingerprint() { (cd "$dir" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
zentaric_count() {
  e2e_run procprobe.exe count Zentaric.exe
  sed -n 's/^count=//p' "$out"
}

run_line "\"$setup_win\" /S /NOSTART /D=$dir_win" "the install"
((status == 0)) || e2e_fail "the install ended with $status"
fingerprint >"$E2E_WORK/installed.sha256"

mkdir -p "$E2E_WORK/hung"
cp "$ZENTARIC_BIN/procprobe.exe" "$E2E_WORK/hung/Zentaric.exe"
e2e_start "$E2E_WORK/hung/Zentaric.exe" hang-as-main 280
hung=$pid
e2e_wait_line 30 "$out" '^hung$' || e2e_fail "the hung stand-in did not come up"

# 30 s of waiting for the program to go, and a margin for a busy machine.
readonly BOUND_MS=60000
run_line "\"$setup_win\" /S" "the upgrade"
e2e_log "the upgrade beside a hung Zentaric ended after $took ms with $status"
((status == 5)) || e2e_fail "the upgrade beside a hung Zentaric ended with $status, not 5"
((took < BOUND_MS)) || e2e_fail "the upgrade took $took ms"
fingerprint | cmp -s - "$E2E_WORK/installed.sha256" || e2e_fail "the upgrade replaced files although it gave up"
# The "/Kill" it started is gone by itself; the stand-in is left as it was.
_only_the_hung_one() { [[ $(zentaric_count) == 1 ]]; }
e2e_wait_until 30 _only_the_hung_one || e2e_fail "the setup's \"/Kill\" still runs: $(cat "$out")"
kill -0 "$hung" || e2e_fail "the hung stand-in ended"

# The stand-in runs from elsewhere, as a portable copy would: a first
# installation writes the new program into its folder to send "/Kill".
other_win='C:\Zentaric hung 2'
run_line "\"$setup_win\" /S /NOSTART /D=$other_win" "a first install elsewhere"
e2e_log "a first install beside a hung Zentaric ended after $took ms with $status"
((status == 5)) || e2e_fail "a first install beside a hung Zentaric ended with $status, not 5"
((took < BOUND_MS)) || e2e_fail "the first install took $took ms"
[[ ! -e $(installer_unix_path "$other_win") ]] ||
  e2e_fail "the first install that gave up left $(cd "$(installer_unix_path "$other_win")" && find . | tr '\n' ' ')"
e2e_wait_until 30 _only_the_hung_one || e2e_fail "the first install's \"/Kill\" still runs: $(cat "$out")"

# In place (_?=), so that its exit code is its own and not that of the copy
# of itself it would hand over to.
run_line "\"$dir_win\\Uninstall.exe\" /S _?=$dir_win" "the uninstall"
e2e_log "the uninstall beside a hung Zentaric ended after $took ms with $status"
((status == 5)) || e2e_fail "the uninstall beside a hung Zentaric ended with $status, not 5"
((took < BOUND_MS)) || e2e_fail "the uninstall took $took ms"
fingerprint | cmp -s - "$E2E_WORK/installed.sha256" || e2e_fail "the uninstall removed files although it gave up"
installer_probe reg "$INSTALLER_UNINSTALL_KEY"
((rc == 0)) || e2e_fail "the uninstall removed the uninstall entry although it gave up"
e2e_wait_until 30 _only_the_hung_one || e2e_fail "the uninstaller's \"/Kill\" still runs: $(cat "$out")"

# Gone: the uninstall goes through.
e2e_stop "$hung"
quiet=$(installer_probe_line reg "$INSTALLER_UNINSTALL_KEY" QuietUninstallString)
run_line "$quiet" "the last uninstall"
((status == 0)) || e2e_fail "the uninstall after the stand-in ended with $status"
_folder_gone() { [[ ! -e $dir ]]; }
e2e_wait_until 120 _folder_gone || e2e_fail "the uninstall left $(cd "$dir" && find . | tr '\n' ' ')"
installer_installation_gone || e2e_fail "the uninstall left its traces: $(cat "$out")"
