#!/usr/bin/env bash
# One instance whatever the rights, and no start that waits on a hung one.
# While Zentaric_Mutex is held as a program with other rights leaves it (the
# setup's, an administrator's: this user may open it for all access no more
# than make it), a plain start and "/Start" end at once with exit code 0 and
# no second instance runs. Against a hung Zentaric (the mutex held, a main
# window of the program's class and marker that answers no message), a plain
# second start and "/Kill" each end within a few seconds, and leave it be.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/hid_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/program_helpers.sh"

program_reset
hid_kbsim_serve

zentaric_count() {
  e2e_run procprobe.exe count Zentaric.exe
  sed -n 's/^count=//p' "$out"
}
# Runs Zentaric.exe ARGS to its end (at most 40 s) and sets $took (ms).
timed_start() {
  local started
  started=$(e2e_now_us)
  e2e_run -t 40 Zentaric.exe "$@"
  took=$((($(e2e_now_us) - started) / 1000))
  ((rc == 0)) || e2e_fail "Zentaric.exe $* exited with $rc after $took ms (124: still running at 40 s)"
}

# 1. A mutex of other rights: it runs, although this start may not touch it.
e2e_start procprobe.exe hold-foreign-mutex Zentaric_Mutex 120
holder=$pid
e2e_wait_line 30 "$out" '^held$' || e2e_fail "procprobe could not hold Zentaric_Mutex"
for args in "" /Start; do
  # shellcheck disable=SC2086
  timed_start $args
  e2e_log "a start '$args' beside a mutex of other rights ended after $took ms"
done
[[ $(zentaric_count) == 0 ]] || e2e_fail "a start beside a mutex of other rights still runs: $(cat "$out")"
e2e_run winprobe.exe main
((rc == 1)) || e2e_fail "a second instance made its main window: $(cat "$out")"
hid_expect_status 'mode: stand-alone' "starts beside a mutex of other rights"
e2e_stop "$holder"

# 2. A hung instance, found as the program finds its first instance: a
# process of that exe name with the main window's class and marker.
mkdir -p "$E2E_WORK/hung"
cp "$ZENTARIC_BIN/procprobe.exe" "$E2E_WORK/hung/Zentaric.exe"
e2e_start "$E2E_WORK/hung/Zentaric.exe" hang-as-main 200
hung=$pid
e2e_wait_line 30 "$out" '^hung$' || e2e_fail "the hung stand-in did not come up"
# A window the program counts as hung only after some seconds of silence:
# before that, and on a system that does not tell, the time-out ends it.
timed_start
e2e_log "a second start beside a hung instance ended after $took ms"
((took < 15000)) || e2e_fail "a second start waited $took ms on a hung instance"
timed_start /Kill
e2e_log "\"/Kill\" of a hung instance ended after $took ms"
((took < 20000)) || e2e_fail "\"/Kill\" waited $took ms on a hung instance"
kill -0 "$hung" || e2e_fail "the hung stand-in ended"
[[ $(zentaric_count) == 1 ]] || e2e_fail "besides the hung one, a Zentaric.exe still runs: $(cat "$out")"
hid_expect_status 'mode: stand-alone' "starts beside a hung instance"
