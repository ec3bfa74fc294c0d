#!/usr/bin/env bash
# A request whose checksum does not match its fields is refused by the HID
# service (result 0, no request id written) and never reaches the simulated
# keyboard; the same request with its right checksum does.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/hid_helpers.sh"


hid_kbsim_serve

e2e_run hidprobe.exe bad-checksum
((rc == 0)) || e2e_fail "hidprobe bad-checksum exited with $rc"
for variant in off-by-one callback-not-covered payload-changed; do
  grep -qx "$variant result=0 request-id=untouched" "$out" || e2e_fail "the $variant request was not refused"
done

hid_kbsim log
((rc == 0)) || e2e_fail "kbsim log exited with $rc"
! grep -qE '^[0-9]+ ' "$out" || e2e_fail "a refused request reached the keyboard"
hid_kbsim status
grep -qx 'mode: stand-alone' "$out" || e2e_fail "the keyboard left stand-alone mode"

# The same request with the right checksum gets through, so the empty log
# above means nothing came, not that nothing is logged.
e2e_run hidprobe.exe mode 1
((rc == 0)) || e2e_fail "the mode request with the right checksum had no completion"
hid_kbsim log
[[ $(grep -cE '^[0-9]+ ' "$out") == 1 ]] || e2e_fail "expected exactly one request in kbsim's log"
grep -qE '^[0-9]+ SetFeature unit=0F000000450C1111FFFF010000000000 tag=53544154 payload=0A01010000000000 applied$' "$out" ||
  e2e_fail "the mode request is not in kbsim's log as sent"
hid_kbsim status
grep -qx 'mode: software-controlled' "$out" || e2e_fail "the right request did not switch the mode"

hid_kbsim quit
((rc == 0)) || e2e_fail "kbsim quit exited with $rc"
