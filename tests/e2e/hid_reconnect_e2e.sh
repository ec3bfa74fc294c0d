#!/usr/bin/env bash
# A HID service started before the simulated keyboard finds it within a few
# seconds, and finds it again after it went away and came back; its lasting
# read, started while there was no keyboard, gets the reports each time.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/hid_helpers.sh"

now_ms() { local t=${EPOCHREALTIME/[.,]/}; echo $((t / 1000)); }

# Starts kbsim and waits until the running HID service has connected to it,
# which it must do by itself within 10 s.
start_kbsim_and_wait_for_service() {
  e2e_start kbsim.exe serve
  serve_pid=$pid
  e2e_wait_until 30 hid_serving || e2e_fail "kbsim did not start serving"
  local started
  started=$(now_ms)
  e2e_wait_until 10 hid_services 1 || e2e_fail "the HID service did not connect to the new kbsim within 10 s"
  echo "hid service connected $(($(now_ms) - started)) ms after kbsim answered" >&2
}

hid_kbsim status
((rc == 1)) || e2e_fail "a kbsim already serves in this Wine prefix"

log=$E2E_WORK/listen.log
e2e_show_on_fail "$log"
e2e_start hidprobe.exe listen "$(e2e_winpath "$log")" 180 0x7FFF
e2e_wait_line 30 "$log" '^listening$' || e2e_fail "hidprobe did not start its read"

start_kbsim_and_wait_for_service
hid_send press G3
e2e_wait_line 20 "$log" '^report read=M result=1 tag=CONS code=0x0303 ' || e2e_fail "G3 did not arrive"

hid_send quit
e2e_wait_until 20 e2e_ended "$serve_pid" || e2e_fail "kbsim did not end after quit"

start_kbsim_and_wait_for_service
hid_send press G4
e2e_wait_line 20 "$log" '^report read=M result=1 tag=CONS code=0x0304 ' || e2e_fail "G4 did not arrive after the reconnection"
hid_send code 0x7FFF
e2e_wait_line 20 "$log" '^ended reports=3$' || e2e_fail "hidprobe did not end with three reports"

hid_send quit
