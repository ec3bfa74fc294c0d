#!/usr/bin/env bash
# Velmarch, the keyboard watcher: whenever the main program is gone — ended
# by /Kill, killed with kill -9, killed right after it switched the keyboard
# during start-up — the watcher it started sends the stand-alone mode request
# within about a second and ends with exit code 0. Started alone it does the
# same after its first look; two at once both do; without its HID service
# library beside it (also with one in the current folder) it ends at once and
# sends nothing. Its one window is hidden; closing it from outside ends the
# watcher with exit code 0 and no request. It only looks at the mutex, never
# holds it; a mutex it may not open for all access (a program started with
# other rights) is the program still there.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/hid_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/program_helpers.sh"

readonly MODE_ON='tag=53544154 payload=0A01010000000000 applied'
readonly MODE_OFF='tag=53544154 payload=0A01000000000000 applied'

# The mode requests kbsim has taken so far, one word each: on / off.
mode_requests() {
  hid_kbsim log
  ((rc == 0)) || e2e_fail "kbsim log exited with $rc"
  sed -nE "s/.* $MODE_ON\$/on/p; s/.* $MODE_OFF\$/off/p" "$out" | tr '\n' ' '
}
_modes_are() { [[ $(mode_requests) == "$1" ]]; }
expect_modes() {
  e2e_wait_until 20 _modes_are "$1" || e2e_fail "$2: kbsim took the mode requests '$(mode_requests)', expected '$1'"
}

# Starts procprobe watching the running watchers' exits (there must be N).
watch_exits() {
  e2e_start procprobe.exe exits Velmarch.exe 60
  EXITS_PID=$pid
  EXITS_OUT=$out
  e2e_wait_line 30 "$EXITS_OUT" '^watching ' || e2e_fail "procprobe did not start watching"
  grep -qx "watching $1" "$EXITS_OUT" || e2e_fail "expected $1 running watcher(s): $(cat "$EXITS_OUT")"
}
# All watched watchers ended, each with exit code 0.
expect_exits_zero() {
  local n=$1 what=$2
  _exits_done() { [[ $(grep -cE '^(exit=|running)' "$EXITS_OUT") -ge $n ]]; }
  e2e_wait_until 30 _exits_done || e2e_fail "$what: the watcher did not end: $(cat "$EXITS_OUT")"
  [[ $(grep -E '^(exit=|running)' "$EXITS_OUT" | sort -u) == exit=0 ]] ||
    e2e_fail "$what: the watchers ended with $(tr '\n' ' ' <"$EXITS_OUT")"
}
watchers_running() {
  e2e_run procprobe.exe count Velmarch.exe
  grep -qx "count=$1" "$out"
}

program_reset
program_shown
e2e_wait_until 20 watchers_running 1 || e2e_fail "the program started no watcher: $(cat "$out")"
expect_modes 'on ' "start-up"

# 1. An orderly end: the program's own request, then the watcher's.
watch_exits 1
program_kill
expect_modes 'on off off ' "after /Kill"
expect_exits_zero 1 "after /Kill"
hid_expect_status 'mode: stand-alone' "after /Kill"

# 2. Killed outright: only the watcher is left to hand the keyboard back.
program_start
hid_expect_status 'mode: software-controlled' "second start"
e2e_wait_until 20 watchers_running 1 || e2e_fail "the second start left $(cat "$out") watchers"
watch_exits 1
kill -KILL "$PROGRAM_PID"
expect_modes 'on off off on off ' "after kill -9"
expect_exits_zero 1 "after kill -9"
hid_expect_status 'mode: stand-alone' "after kill -9"

# 3. Killed during start-up, right after it switched the keyboard.
e2e_start Zentaric.exe
PROGRAM_PID=$pid
e2e_wait_until 60 hid_status_shows 'mode: software-controlled' || e2e_fail "the third start did not switch the keyboard"
kill -KILL "$PROGRAM_PID"
e2e_wait_until 20 watchers_running 0 || e2e_fail "the watcher of the killed start-up did not end"
expect_modes 'on off off on off on off ' "after a kill during start-up"
hid_expect_status 'mode: stand-alone' "after a kill during start-up"

# 4. A watcher started alone: its first look, a second after its start,
# finds no program.
started=$(e2e_now_us)
e2e_run Velmarch.exe
((rc == 0)) || e2e_fail "a watcher started alone exited with $rc"
took=$((($(e2e_now_us) - started) / 1000))
((took >= 1000)) || e2e_fail "a watcher started alone ended after $took ms, before its first look"
expect_modes 'on off off on off on off off ' "a watcher alone"

# Two at once: both send, both end.
( e2e_run Velmarch.exe; exit "$rc" ) & first=$!
( e2e_run Velmarch.exe; exit "$rc" ) & second=$!
rc1=0; wait "$first" || rc1=$?
rc2=0; wait "$second" || rc2=$?
((rc1 == 0 && rc2 == 0)) || e2e_fail "two watchers exited with $rc1 and $rc2"
expect_modes 'on off off on off on off off off off ' "two watchers"

# 5. Its hidden window, closed from outside while it watches a mutex that
# procprobe holds in the program's place: no request, exit code 0. A second
# one sees the mutex go the moment procprobe lets go of it.
e2e_start procprobe.exe hold-mutex Zentaric_Mutex 120
holder=$pid
e2e_wait_line 30 "$out" '^held$' || e2e_fail "procprobe could not hold Zentaric_Mutex"
e2e_start Velmarch.exe
closed_watcher=$pid
_window_there() { e2e_run procprobe.exe window VELMARCH && ((rc == 0)); }
e2e_wait_until 30 _window_there || e2e_fail "the watcher's window did not come"
grep -qx 'windows=1' "$out" || e2e_fail "expected one watcher window: $(cat "$out")"
grep -qE '^title=Velmarch visible=0 style=0x[0-9A-F]+$' "$out" ||
  e2e_fail "the watcher's window: $(cat "$out")"
style=$(sed -nE "s/.* style=0x([0-9A-F]+)$/\1/p" "$out")
(((16#$style & 16#00CF0000) == 16#00CF0000)) || e2e_fail "the watcher's window is not an overlapped window: 0x$style"
e2e_run procprobe.exe close-window VELMARCH
((rc == 0)) || e2e_fail "could not close the watcher's window"
closed_rc=0
wait "$closed_watcher" || closed_rc=$?
((closed_rc == 0)) || e2e_fail "the watcher whose window was closed exited with $closed_rc"
e2e_start Velmarch.exe
e2e_wait_until 30 _window_there || e2e_fail "the second watcher's window did not come"
expect_modes 'on off off on off on off off off off ' "a watcher whose window was closed"
e2e_stop "$holder"
expect_modes 'on off off on off on off off off off off ' "the mutex's holder gone"
e2e_wait_until 20 watchers_running 0 || e2e_fail "the watcher did not end after the mutex went"

# A mutex made with other rights (the setup's, an administrator's): this user
# may not open it for all access, and the program is still there. A request
# that has not come after four looks is taken as never coming.
e2e_start procprobe.exe hold-foreign-mutex Zentaric_Mutex 120
holder=$pid
e2e_wait_line 30 "$out" '^held$' || e2e_fail "procprobe could not hold Zentaric_Mutex with other rights"
e2e_start Velmarch.exe
e2e_wait_until 30 _window_there || e2e_fail "the watcher's window did not come beside a mutex of other rights"
! e2e_wait_until 4 _modes_are 'on off off on off on off off off off off off ' ||
  e2e_fail "the watcher took a mutex of other rights for the program gone"
e2e_stop "$holder"
expect_modes 'on off off on off on off off off off off off ' "the holder of a mutex of other rights gone"
e2e_wait_until 20 watchers_running 0 || e2e_fail "the watcher did not end after the mutex of other rights went"

# 6. No HID service library beside it: ends at once, sends nothing; one in the
# current folder is never taken.
lonely=$E2E_WORK/lonely
cwd=$E2E_WORK/current
mkdir -p "$lonely" "$cwd"
cp "$ZENTARIC_BIN/Velmarch.exe" "$lonely/"
e2e_run "$lonely/Velmarch.exe"
((rc == 0)) || e2e_fail "a watcher without Parvex.dll exited with $rc"
cp "$ZENTARIC_BIN/Parvex.dll" "$cwd/"
e2e_run -C "$cwd" "$lonely/Velmarch.exe"
((rc == 0)) || e2e_fail "a watcher with Parvex.dll only in the current folder exited with $rc"
expect_modes 'on off off on off on off off off off off off ' "watchers without their library"
