#!/usr/bin/env bash
# Init starts the HID service's two threads (once, however often it is
# called), End stops them all and the library can then be unloaded; unloaded
# without End, it stays in memory under its running threads. Both with no
# simulated keyboard (the threads wait to retry) and connected to one (the
# link thread waits in a pipe read).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/hid_helpers.sh"


check_lifecycle() {
  local when=$1 round before
  e2e_run hidprobe.exe lifecycle
  ((rc == 0)) || e2e_fail "$when: hidprobe lifecycle exited with $rc"
  for round in 1 2; do
    before=$(sed -n "s/^round=$round before-init threads=\([0-9]*\)$/\1/p" "$out")
    [[ -n $before ]] || e2e_fail "$when: no thread count before Init in round $round"
    grep -qx "round=$round init=1 threads=$((before + 2))" "$out" || e2e_fail "$when: Init did not start two threads"
    grep -qx "round=$round init-again=1 threads=$((before + 2))" "$out" || e2e_fail "$when: a second Init changed the threads"
    grep -qx "round=$round end=1 threads=$before" "$out" || e2e_fail "$when: End left threads behind"
    grep -qx "round=$round unloaded loaded=0" "$out" || e2e_fail "$when: the library stayed loaded after End and FreeLibrary"
  done
  grep -qx 'unload-without-end loaded=1' "$out" || e2e_fail "$when: the library was unloaded under its running threads"
}

hid_kbsim status
((rc == 1)) || e2e_fail "a kbsim already serves in this Wine prefix"
check_lifecycle "without kbsim"

e2e_start kbsim.exe serve
e2e_wait_until 30 hid_serving || e2e_fail "kbsim did not start serving"
check_lifecycle "with kbsim"
# The process has ended, and with it the connection left open without End.
e2e_wait_until 20 hid_services 0 || e2e_fail "kbsim still counts a HID service"

hid_kbsim quit
((rc == 0)) || e2e_fail "kbsim quit exited with $rc"
