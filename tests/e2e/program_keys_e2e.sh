#!/usr/bin/env bash
# The program does what its profile says: a G-key plays its macro in the
# recorded order, a key of type 2 arrives as its replacement through the
# filter, a key of type 7 sends its multimedia key's make and break, and the
# macro-light key switches the keyboard's light and the G-keys' captions.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/hid_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/program_helpers.sh"

program_reset
# G1: macro 1 once; Q (0x10) becomes B; W (0x11) is V+ (multimedia 6).
program_profile_from_json '{
  "assignments": [
    {"index": 256, "type": 4, "aux": 1, "value": 1},
    {"index": 16, "type": 2, "aux": 0, "value": 48},
    {"index": 17, "type": 7, "aux": 0, "value": 6}
  ],
  "macros": [
    {"id": 1, "name": "ab", "play_mode": 0, "actions": [
      {"delay": 20, "code": 30, "transition": 0},
      {"delay": 20, "code": 30, "transition": 1},
      {"delay": 20, "code": 48, "transition": 0},
      {"delay": 0, "code": 48, "transition": 1}
    ]}
  ]
}'
hid_kbsim_serve
program_start /Start
hid_expect_status 'mode: software-controlled' "start-up"

log=$E2E_WORK/keylog.log
e2e_keylog_start "$log" >/dev/null
tag=$E2E_INJECTED_TAG
keys='^WM_KEY(DOWN|UP)'

hid_send press G1
hid_send release
e2e_expect_events 30 "$log" "$keys" \
  "WM_KEYDOWN vk=0x41 scan=0x1e ext=0 up=0 .*extra=$tag .*" \
  "WM_KEYUP vk=0x41 scan=0x1e ext=0 up=1 .*extra=$tag .*" \
  "WM_KEYDOWN vk=0x42 scan=0x30 ext=0 up=0 .*extra=$tag .*" \
  "WM_KEYUP vk=0x42 scan=0x30 ext=0 up=1 .*extra=$tag .*"
: >"$log"

# The filter has the table once the key event thread has sent it with its
# events; a press of Q before that would still be Q.
e2e_press_until_arrives "$log" 24 '^WM_KEY(DOWN|UP) vk=0x42 scan=0x30' || e2e_fail "Q never arrived as B"
: >"$log"
e2e_key 24
e2e_expect_events 20 "$log" "$keys" \
  "WM_KEYDOWN vk=0x42 scan=0x30 ext=0 up=0 .*" \
  "WM_KEYUP vk=0x42 scan=0x30 ext=0 up=1 .*"
: >"$log"

e2e_key 25
e2e_expect_events 20 "$log" "$keys" \
  "WM_KEYDOWN vk=0xaf scan=0x30 ext=1 up=0 .*extra=$tag .*" \
  "WM_KEYUP vk=0xaf scan=0x30 ext=1 up=1 .*extra=$tag .*"

# The macro-light key: bank B, then A again.
_caption() { [[ $(program_item_field 1000 text | tr -d '\r') == "$1" ]]; }
hid_send light-key
hid_expect_status 'light: 05 03' "bank B"
e2e_wait_until 20 _caption B1 || e2e_fail "G1's caption in bank B: $(cat "$out")"
[[ $(program_item_field 1141 text | tr -d '\r') == "" ]] || e2e_fail "G7 has a caption: $(cat "$out")"
hid_send light-key
hid_expect_status 'light: 05 02' "bank A"
e2e_wait_until 20 _caption A1 || e2e_fail "G1's caption in bank A: $(cat "$out")"

program_kill
hid_expect_status 'mode: stand-alone' "after /Kill"
