# The simulated keyboard and the HID service: kbsim's commands and server,
# and hidprobe. Sourced by the hid_*_e2e.sh tests and by every helper file
# and test that has kbsim serve (see lib.sh for $rc and $out).
#
#   hid_kbsim ARGS...          run kbsim.exe with ARGS: $rc, $out
#   hid_send ARGS...           kbsim ARGS, which must succeed
#   hid_serving                predicate: a kbsim serves in this prefix
#   hid_services N             predicate: kbsim counts N connected HID services
#   hid_status_shows LINE      predicate: kbsim status has the line LINE now
#   hid_expect_status LINE WHAT  wait until kbsim status has the line LINE; WHAT names the
#                              moment in the failure
#   hid_vdev_is present|absent predicate: kbsim's virtual-input device is so
#   hid_kbsim_serve            start kbsim's server (none may run yet), wait until it serves;
#                              its output (every request as it comes) is in $HID_KBSIM_OUT
#   hid_probe ARGS...          hidprobe.exe ARGS, which must succeed: $rc, $out

[[ -n ${_hid_helpers_sourced:-} ]] && return 0
_hid_helpers_sourced=1
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

hid_kbsim() { e2e_run kbsim.exe "$@"; }
hid_send() {
  hid_kbsim "$@"
  ((rc == 0)) || e2e_fail "kbsim $* exited with $rc: $(cat "$out")"
}
hid_serving() { hid_kbsim status; ((rc == 0)); }
hid_services() { hid_kbsim status; grep -qx "hid-services: $1" "$out"; }
hid_status_shows() { hid_kbsim status; grep -qx "$1" "$out"; }
hid_expect_status() {
  local line=$1 what=$2
  e2e_wait_until 30 hid_status_shows "$line" || e2e_fail "$what: kbsim status has no '$line': $(cat "$out")"
}
hid_vdev_is() { hid_kbsim status; grep -qx "vdev: $1" "$out"; }
hid_kbsim_serve() {
  hid_kbsim status
  ((rc == 1)) || e2e_fail "a kbsim already serves in this Wine prefix"
  e2e_start kbsim.exe serve
  HID_KBSIM_OUT=$out
  e2e_wait_until 30 hid_serving || e2e_fail "kbsim did not start serving"
}
hid_probe() {
  e2e_run hidprobe.exe "$@"
  ((rc == 0)) || e2e_fail "hidprobe $* exited with $rc"
}
