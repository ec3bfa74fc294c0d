#!/usr/bin/env bash
# The keyboard count and the attach event: registering the attach event
# (0x222110) answers 1 while the simulated keyboard is plugged in and 0
# otherwise, and the filter signals the event whenever that changes, so the
# program's attach watch (run by the probe as the program runs it) registers
# again and reports the new count.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/hid_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/filter_helpers.sh"

counts() { sed -nE 's/^[0-9]+ (count [0-9]+)$/\1/p' "$FILTER_PROBE_LOG" | paste -sd, -; }
wait_counts() {
  _counts_are() { [[ $(counts) == "$1" ]]; }
  e2e_wait_until 20 _counts_are "$1" || e2e_fail "counts reported: '$(counts)', expected '$1'"
}

hid_kbsim status
((rc != 0)) || e2e_fail "a kbsim already serves in this prefix"

filter_probe_start --no-table
wait_counts "count 0"

e2e_start kbsim.exe serve
KBSIM_PID=$pid
wait_counts "count 0,count 1"
hid_send keyboard absent
wait_counts "count 0,count 1,count 0"
hid_send keyboard present
wait_counts "count 0,count 1,count 0,count 1"

# A program that starts while the keyboard is there learns 1 at once.
e2e_stop "$FILTER_PROBE_PID"
filter_probe_start --no-table
wait_counts "count 1"

# The simulator ends: its keyboard goes with it.
e2e_stop "$KBSIM_PID"
wait_counts "count 1,count 0"
