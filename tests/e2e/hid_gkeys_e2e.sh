#!/usr/bin/env bash
# G-key reports of the simulated keyboard reach a lasting read started the
# way the main program starts it: as notification records with result 1, the
# CONS tag and the 16-bit code, on a thread of the library (not the caller's),
# one at a time and in the order they were sent.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/hid_helpers.sh"


hid_kbsim_serve

log=$E2E_WORK/listen.log
e2e_show_on_fail "$log"
# 0x7FFF, no key of the keyboard, ends the probe.
e2e_start hidprobe.exe listen "$(e2e_winpath "$log")" 120 0x7FFF
e2e_wait_line 30 "$log" '^listening$' || e2e_fail "hidprobe did not start its read"
e2e_wait_until 30 hid_services 1 || e2e_fail "the HID service did not connect to kbsim"
main_thread=$(sed -n 's/^main-thread=//p' "$log")
[[ -n $main_thread ]] || e2e_fail "hidprobe did not name its main thread"

hid_send press G5
e2e_wait_line 20 "$log" ' code=0x0305 ' || e2e_fail "G5 did not arrive"
line=$(grep ' code=0x0305 ' "$log")
re='^report read=M result=1 tag=CONS code=0x0305 thread=([0-9]+)$'
[[ $line =~ $re ]] || e2e_fail "G5 arrived as: $line"
[[ ${BASH_REMATCH[1]} != "$main_thread" ]] || e2e_fail "the callback ran on the caller's thread"

hid_send release
e2e_wait_line 20 "$log" '^report read=M result=1 tag=CONS code=0x0000 ' || e2e_fail "the release (code 0) did not arrive"
hid_send light-key
e2e_wait_line 20 "$log" '^report read=M result=1 tag=CONS code=0x02FF ' || e2e_fail "the macro-light key did not arrive"

# Bursts, back to back on the pipe, so the reports queue up behind the
# slow callback: the order must hold.
hid_send press G1 G2 G3 G4 G5 G6 G7 G8 G9
hid_send code 0x1234 0x0000 0x02FF 0x7FFF
expected="0x0305 0x0000 0x02FF 0x0301 0x0302 0x0303 0x0304 0x0305 0x0306 0x0307 0x0308 0x0309 0x1234 0x0000 0x02FF 0x7FFF"
e2e_wait_line 30 "$log" '^ended reports=' || e2e_fail "hidprobe did not end after the stop code"

codes=$(sed -n 's/^report read=M result=1 tag=CONS code=\(0x[0-9A-F]*\) thread=[0-9]*$/\1/p' "$log" | tr '\n' ' ')
[[ ${codes% } == "$expected" ]] || e2e_fail "reports arrived as [${codes% }], sent [$expected]"
threads=$(sed -n 's/^report .* thread=\([0-9]*\)$/\1/p' "$log" | sort -u)
[[ $(wc -l <<<"$threads") == 1 ]] || e2e_fail "the reports came on several threads: $threads"
! grep -qx overlap "$log" || e2e_fail "a callback started while another was running"
grep -qx 'ended reports=16' "$log" || e2e_fail "hidprobe counted $(sed -n 's/^ended //p' "$log")"

# The probe has called End: kbsim sees no service and says so.
e2e_wait_until 30 hid_services 0 || e2e_fail "kbsim still counts the ended HID service"
hid_kbsim press G1
((rc == 1)) || e2e_fail "kbsim press with nothing connected exited with $rc"
grep -q 'no HID service is connected' "$out" || e2e_fail "kbsim press did not say why it failed"

hid_send quit
