# Shared by the hid_*_e2e.sh tests (sourced after lib.sh): running programs
# to their end and talking to the simulated keyboard.
#
#   run EXE [ARGS...]      run to the end: $rc is its exit code, $out its output file
#   kbsim ARGS...          run kbsim.exe with ARGS
#   serving                a kbsim serves in this prefix
#   services N             kbsim counts N connected HID services
#   send ARGS...           kbsim ARGS, which must succeed
#   kbsim_serve            start kbsim's server (none may run yet), wait until it serves;
#                          its output (every request as it comes) is in $KBSIM_SERVE_OUT

run() { rc=0; e2e_run "$@" || rc=$?; out=$E2E_LAST_OUT; }
kbsim() { run kbsim.exe "$@"; }
serving() { kbsim status; ((rc == 0)); }
services() { kbsim status; grep -qx "hid-services: $1" "$out"; }
send() {
  kbsim "$@"
  ((rc == 0)) || e2e_fail "kbsim $* exited with $rc: $(cat "$out")"
}
kbsim_serve() {
  kbsim status
  ((rc == 1)) || e2e_fail "a kbsim already serves in this Wine prefix"
  e2e_start kbsim.exe serve
  KBSIM_SERVE_OUT=$E2E_LAST_OUT
  e2e_wait_until 30 serving || e2e_fail "kbsim did not start serving"
}
