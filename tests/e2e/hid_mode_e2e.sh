#!/usr/bin/env bash
# The mode and light-state requests, sent through the programs' own request
# code, switch the simulated keyboard: software-controlled and back (also by
# the watcher's Init-request-End in quick succession), light 05 03 and back;
# kbsim logs each with its time, kind, unit, tag and payload.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/hid_helpers.sh"

# kbsim's status as it is right after each request, not waited for.
status_now() { hid_status_shows "$1" || e2e_fail "after $2, kbsim status says: $(tr '\n' ';' <"$out")"; }

hid_kbsim_serve
status_now 'mode: stand-alone' "start-up"
status_now 'light: 05 02' "start-up"

hid_probe mode 1
grep -qE '^completion result=1 tag=STAT data=0A01 thread=[0-9]+$' "$out" || e2e_fail "no completion of the mode request"
status_now 'mode: software-controlled' "mode 1"

# The watcher's way: no callback, no request id, End right after the request.
hid_probe standalone
grep -qx 'result=1' "$out" || e2e_fail "the watcher's request failed: $(cat "$out")"
status_now 'mode: stand-alone' "the watcher's request"

hid_probe mode 1
status_now 'mode: software-controlled' "mode 1 again"
hid_probe mode 0
status_now 'mode: stand-alone' "mode 0"

hid_probe light 05 03
grep -qE '^completion result=1 tag=LED data=0503 thread=[0-9]+$' "$out" || e2e_fail "no completion of the light request"
status_now 'light: 05 03' "light 05 03"
hid_probe light 05 02
status_now 'light: 05 02' "light 05 02"

hid_kbsim log
mode_unit=0F000000450C1111FFFF010000000000
light_unit=0F000000450C11110800890000000000
expected="SetFeature unit=$mode_unit tag=53544154 payload=0A01010000000000 applied
SetFeature unit=$mode_unit tag=53544154 payload=0A01000000000000 applied
SetFeature unit=$mode_unit tag=53544154 payload=0A01010000000000 applied
SetFeature unit=$mode_unit tag=53544154 payload=0A01000000000000 applied
StatusWrite unit=$light_unit tag=004C4544 payload=0503 applied
StatusWrite unit=$light_unit tag=004C4544 payload=0502 applied"
[[ $(sed -E 's/^[0-9]+ //' "$out") == "$expected" ]] || e2e_fail "kbsim's log differs: $(cat "$out")"
# Times in ms since kbsim started, never going back.
sort -n -c <(cut -d' ' -f1 "$out") || e2e_fail "the log's times go back"

hid_kbsim quit
((rc == 0)) || e2e_fail "kbsim quit exited with $rc"
