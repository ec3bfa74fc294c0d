#!/usr/bin/env bash
# The user-mode filter's watchdog inside Zentaric: the program reads the
# process's raw keyboard input itself (Ctrl+Backspace), which takes the one
# registration a process has from the filter, so the program hands each
# keystroke on. With the hook taken away behind the filter's back (as the
# system takes a hook it finds too slow), the keys pass unfiltered only until
# the watchdog sees keystrokes that its hook did not, and puts it back.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/hid_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/program_helpers.sh"

program_reset
program_profile_from_json '{"assignments": [{"index": 16, "type": 2, "aux": 0, "value": 48}]}'  # Q becomes B
hid_kbsim_serve
ZENTARIC_TRACE_HOT_KEY=1 ZENTARIC_WINEDEBUG=-all,warn+seh program_start /Start
zentaric_out=$PROGRAM_OUT
_listening() { grep -aq 'hot key: raw keyboard input registered' "$zentaric_out"; }
e2e_wait_until 30 _listening || e2e_fail "the program's hot-key listener never read raw keyboard input"
log=$E2E_WORK/keylog.log
e2e_keylog_start "$log" >/dev/null

# What a press of Q arrives as, within SECS (30).
q_arrives_as() { e2e_press_until_arrives -t "${2:-30}" "$log" 24 "^WM_KEYDOWN vk=$1 "; }

q_arrives_as 0x42 || e2e_fail "Q never arrived as B"
program_winprobe filter-drop-hook
q_arrives_as 0x51 5 || e2e_fail "Q was still B with the hook taken away: the drop did nothing"
q_arrives_as 0x42 20 || e2e_fail "the watchdog never put the hook back"
program_kill
