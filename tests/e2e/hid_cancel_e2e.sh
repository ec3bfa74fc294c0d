#!/usr/bin/env bash
# A deleted lasting read gets nothing more, while another read of the same
# unit goes on getting every report.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/hid_helpers.sh"


hid_kbsim_serve

log=$E2E_WORK/cancel.log
e2e_show_on_fail "$log"
# Read A is deleted after its first report; B ends the probe on 0x7FFF.
e2e_start hidprobe.exe cancel "$(e2e_winpath "$log")" 120 0x7FFF
e2e_wait_line 30 "$log" '^listening ids=[1-9][0-9]*,[1-9][0-9]*$' || e2e_fail "hidprobe did not start its reads"
ids=$(sed -n 's/^listening ids=//p' "$log")
[[ ${ids%,*} != "${ids#*,}" ]] || e2e_fail "both reads got the same request id: $ids"
e2e_wait_until 30 hid_services 1 || e2e_fail "the HID service did not connect to kbsim"

hid_send press G1
e2e_wait_line 20 "$log" '^deleted A result=1$' || e2e_fail "read A was not deleted"
hid_send press G2
hid_send code 0x7FFF
e2e_wait_line 30 "$log" '^ended reports=' || e2e_fail "hidprobe did not end after the stop code"

# A read delivered before B each time: had A got G2 it would be in the log
# already.
a=$(sed -n 's/^report read=A result=1 tag=CONS code=\(0x[0-9A-F]*\) .*/\1/p' "$log" | tr '\n' ' ')
b=$(sed -n 's/^report read=B result=1 tag=CONS code=\(0x[0-9A-F]*\) .*/\1/p' "$log" | tr '\n' ' ')
[[ ${a% } == "0x0301" ]] || e2e_fail "the deleted read got [${a% }], expected only 0x0301"
[[ ${b% } == "0x0301 0x0302 0x7FFF" ]] || e2e_fail "the remaining read got [${b% }]"

hid_send quit
