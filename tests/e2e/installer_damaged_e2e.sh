#!/usr/bin/env bash
# A setup file cut short, as a broken download leaves it, is refused by the
# setup's own integrity check before it does anything: shown, its message
# says so and the setup ends with exit code 2; run silently, it ends the same
# way. Either way nothing is installed, registered or started.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/program_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/installer_helpers.sh"

default_dir='C:\Program Files\Zentaric'
installer_clear_up_at_exit
installer_no_installation "$default_dir"
size=$(stat -c %s "$INSTALLER_SETUP")

# Most of it there, or only the last few bytes missing: the check covers
# the whole file.
cut_setup() {
  local keep=$1 file=$E2E_WORK/cut-$1/Zentaric-$INSTALLER_VERSION-setup.exe
  mkdir -p "$(dirname "$file")"
  head -c "$keep" "$INSTALLER_SETUP" >"$file"
  echo "$file"
}

# Shown: the message box of the integrity check, then exit code 2.
damaged=$(cut_setup $((size / 2)))
e2e_start "$damaged"
setup_pid=$pid
_box_shown() { installer_probe box "NSIS Error" && ((rc == 0)); }
e2e_wait_until 60 _box_shown || e2e_fail "the damaged setup showed no message"
grep -q '^text=Installer integrity check has failed\. Common causes include' "$out" ||
  e2e_fail "the damaged setup's message: $(cat "$out")"
e2e_screenshot installer-damaged >/dev/null
installer_probe answer "NSIS Error" 1
((rc == 0)) || e2e_fail "the message has no OK button"
status=0
wait "$setup_pid" || status=$?
((status == 2)) || e2e_fail "the damaged setup ended with $status"

# Silent, a few bytes short: the same refusal, with no one to show it to.
damaged=$(cut_setup $((size - 16)))
e2e_run "$damaged" /S /D=C:\\Zentaric
((rc == 2)) || e2e_fail "the silent damaged setup ended with $rc"

installer_installation_gone || e2e_fail "the damaged setup registered something: $(cat "$out")"
for dir in "$default_dir" 'C:\Zentaric'; do
  [[ ! -e $(installer_unix_path "$dir") ]] || e2e_fail "the damaged setup made $dir"
done
! program_runs || e2e_fail "the damaged setup started the program"
