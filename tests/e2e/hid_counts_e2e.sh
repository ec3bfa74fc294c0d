#!/usr/bin/env bash
# Device counts follow the simulated keyboard: 0 with no kbsim, the keyboard
# 1 while it is plugged in (kbsim then holds its named mutex), the
# virtual-input device 1 while kbsim says so; a running HID service sees each
# change without reconnecting. An unplugged keyboard takes no requests.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/hid_helpers.sh"

expect_counts() {
  e2e_run hidprobe.exe count
  ((rc == 0)) || e2e_fail "hidprobe count exited with $rc"
  [[ $(grep -E '^(keyboard|vdev)=' "$out" | tr '\n' ' ') == "keyboard=$1 vdev=$2 " ]] ||
    e2e_fail "$3: counts are $(grep -E '^(keyboard|vdev)=' "$out" | tr '\n' ' '), expected keyboard=$1 vdev=$2"
}
# Waits until the watch log holds a line the given number of times.
watched() { [[ $(grep -cx "$2" "$watch" 2>/dev/null) -ge $1 ]]; }
expect_mutex() {
  e2e_run hidprobe.exe keyboard-mutex
  grep -qx "keyboard-mutex=$1" "$out" || e2e_fail "$2: $(cat "$out"), expected keyboard-mutex=$1"
}

hid_kbsim status
((rc == 1)) || e2e_fail "a kbsim already serves in this Wine prefix"
grep -q 'no kbsim is serving' "$out" || e2e_fail "kbsim status did not say why it failed"
expect_counts 0 0 "no kbsim"
expect_mutex absent "no kbsim"
e2e_run hidprobe.exe standalone
grep -qx 'result=0' "$out" || e2e_fail "a request with no keyboard did not fail: $(cat "$out")"

e2e_start kbsim.exe serve
serve_pid=$pid
e2e_wait_until 30 hid_serving || e2e_fail "kbsim did not start serving"
expect_counts 1 0 "kbsim serving"
expect_mutex present "kbsim serving"

watch=$E2E_WORK/counts.log
e2e_show_on_fail "$watch"
e2e_start hidprobe.exe count-watch "$(e2e_winpath "$watch")" 120
e2e_wait_until 30 watched 1 'keyboard=1 vdev=0' || e2e_fail "the watching service did not count the keyboard"

hid_send vdev present
e2e_wait_until 20 watched 1 'keyboard=1 vdev=1' || e2e_fail "the watching service missed the vdev"
expect_counts 1 1 "vdev present"

hid_send keyboard absent
e2e_wait_until 20 watched 1 'keyboard=0 vdev=1' || e2e_fail "the watching service missed the unplugged keyboard"
expect_counts 0 1 "keyboard absent"
expect_mutex absent "keyboard absent"
hid_kbsim press G1
((rc == 1)) || e2e_fail "kbsim pressed a key of an unplugged keyboard"
grep -q 'keyboard is absent' "$out" || e2e_fail "kbsim press did not say why it failed"
e2e_run hidprobe.exe standalone
grep -qx 'result=0' "$out" || e2e_fail "a mode request to an unplugged keyboard did not fail: $(cat "$out")"
hid_kbsim log
! grep -qE '^[0-9]+ ' "$out" || e2e_fail "a request for the unplugged keyboard was sent: $(cat "$out")"

hid_send keyboard present
e2e_wait_until 20 watched 2 'keyboard=1 vdev=1' || e2e_fail "the watching service missed the keyboard's return"
expect_mutex present "keyboard present again"
hid_send vdev absent
e2e_wait_until 20 watched 2 'keyboard=1 vdev=0' || e2e_fail "the watching service missed the vdev's removal"

hid_send quit
e2e_wait_until 20 e2e_ended "$serve_pid" || e2e_fail "kbsim did not end after quit"
e2e_wait_until 20 watched 1 'keyboard=0 vdev=0' || e2e_fail "the watching service still counts after kbsim quit"
expect_mutex absent "kbsim quit"
# Every change seen once, in order, and nothing in between.
expected='keyboard=1 vdev=0
keyboard=1 vdev=1
keyboard=0 vdev=1
keyboard=1 vdev=1
keyboard=1 vdev=0
keyboard=0 vdev=0'
[[ $(grep '^keyboard=' "$watch") == "$expected" ]] || e2e_fail "the watching service saw: $(tr '\n' ';' <"$watch")"
