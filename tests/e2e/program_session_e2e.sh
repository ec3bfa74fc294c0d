#!/usr/bin/env bash
# A locked session gets every key unchanged (the driver's table is cleared
# once; a second lock changes nothing) and unlocking sends the table again.
# A time change under the lock (a resume from sleep) leaves the keys plain
# until the unlock, which then applies.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/hid_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/program_helpers.sh"

program_reset
program_profile_from_json '{"assignments": [{"index": 16, "type": 2, "aux": 0, "value": 48}]}'  # Q becomes B
hid_kbsim_serve
program_start /Start
log=$E2E_WORK/keylog.log
e2e_keylog_start "$log" >/dev/null

# What a press of Q arrives as, once the program had time to act.
q_arrives_as() { e2e_press_until_arrives "$log" 24 "^WM_KEYDOWN vk=$1 "; }
session() { program_winprobe post 0x2B1 "$1" 0; }  # WM_WTSSESSION_CHANGE

q_arrives_as 0x42 || e2e_fail "Q never arrived as B"
session 7  # locked
q_arrives_as 0x51 || e2e_fail "Q is still B while the session is locked"
session 7  # locked again: nothing
session 1  # console connected: not the reason of the suspension
q_arrives_as 0x51 || e2e_fail "a console connect sent the table during a lock"
session 8  # unlocked
q_arrives_as 0x42 || e2e_fail "Q is not B again after the unlock"

session 7
q_arrives_as 0x51 || e2e_fail "Q is still B while locked a second time"
# Sent, as the system sends it: once the send returns, the window has
# handled it, Apply included; the light state it sends again shows that.
lights() { grep -c ' StatusWrite .* payload=0502 ' "$HID_KBSIM_OUT" || true; }
lights_before=$(lights)
program_winprobe send 0x1E 0 0  # WM_TIMECHANGE
_light_again() { (($(lights) > lights_before)); }
e2e_wait_until 20 _light_again || e2e_fail "the time change did not reach the keyboard"
q_arrives_as 0x51 || e2e_fail "a time change under the lock put the table back"
session 8
q_arrives_as 0x42 || e2e_fail "Q is not B again after the unlock that followed the time change"

program_kill
