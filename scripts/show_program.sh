#!/usr/bin/env bash
# Zentaric.exe as its user meets it, for scripts/run.sh (which sets the
# environment): on the user's display until Exit, or as a demonstration.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../tests/e2e/lib.sh"
source "$here/../tests/e2e/hid_helpers.sh"
source "$here/../tests/e2e/program_helpers.sh"
source "$here/../tests/e2e/editor_helpers.sh"
interactive=${1:-0}

say() { printf '\n== %s\n' "$*"; }

# Once the program has gone, its watcher hands the keyboard back within about
# a second: wait for it to end and show kbsim's last mode requests.
show_watcher_request() {
  _no_watcher() { e2e_run procprobe.exe count Velmarch.exe && grep -qx 'count=0' "$out"; }
  e2e_wait_until 30 _no_watcher || echo "(a watcher still runs)"
  hid_kbsim status
  head -n 1 "$out"
  hid_kbsim log
  echo "kbsim's last mode requests (the last one is the watcher's, Velmarch.exe):"
  grep ' tag=53544154 ' "$out" | tail -n 2
}

hid_kbsim status
((rc == 0)) || hid_kbsim_serve
if ((interactive)); then
  say "Zentaric.exe runs on $DISPLAY; end it from its tray icon's menu (Exit)"
  e2e_start Zentaric.exe
  PROGRAM_PID=$pid
  rc=0
  wait "$PROGRAM_PID" || rc=$?
  say "Zentaric.exe ended with exit code $rc"
  show_watcher_request
  exit 0
fi

say "a profile made with zpf: G1 types \"hi\", Q becomes B, W is Volume Up"
program_reset
program_profile_from_json '{
  "assignments": [
    {"index": 256, "type": 4, "aux": 1, "value": 1},
    {"index": 16, "type": 2, "aux": 0, "value": 48},
    {"index": 17, "type": 7, "aux": 0, "value": 6}
  ],
  "macros": [
    {"id": 1, "name": "hi", "play_mode": 0, "actions": [
      {"delay": 30, "code": 35, "transition": 0},
      {"delay": 30, "code": 35, "transition": 1},
      {"delay": 30, "code": 23, "transition": 0},
      {"delay": 0, "code": 23, "transition": 1}
    ]}
  ]
}'
e2e_run zpf.exe dump "$(e2e_winpath "$PROGRAM_PROFILES/\$Profile1")"
cat "$out"

say "Zentaric.exe /Start: in the tray; opened from its menu"
program_start /Start
hid_kbsim status
cat "$out"
program_winprobe command 32771
_shown() { [[ $(program_main_field visible) == 1 ]]; }
e2e_wait_until 30 _shown || e2e_fail "the window did not open"

say "G1 pressed on the simulated keyboard, Q and W typed into a receiving window"
log=$ZENTARIC_E2E_WORK/keylog.log
e2e_keylog_start "$log" >/dev/null
hid_send press G1
hid_send release
_two_keys() { (($(e2e_log_events "$log" '^WM_KEYUP' | wc -l) >= 2)); }
e2e_wait_until 30 _two_keys || e2e_fail "the macro did not arrive"
e2e_press_until_arrives "$log" 24 '^WM_KEYDOWN vk=0x42' || e2e_fail "Q never arrived as B"
e2e_key 25
sleep 1
echo "what keylog received (virtual key, scan code; extra= is the tag of injected input):"
e2e_log_events "$log" '^WM_(KEY(DOWN|UP)|CHAR)'

say "the main window"
e2e_stop "$E2E_KEYLOG_PID"  # the receiving window sat on top of it
program_winprobe command 32771
sleep 1
shot=$(e2e_screenshot main-window)
echo "screenshot: $shot"

say "the key editor, opened by a click on Q: Q sends B"
editor_open 1044
echo "the key it sends: $(editor_field 1127 text)"
sleep 1
shot=$(e2e_screenshot key-editor)
echo "screenshot: $shot"
editor_click 2
editor_closed

say "Zentaric.exe /Kill"
program_kill
say "Velmarch.exe, the watcher, once Zentaric.exe is gone"
show_watcher_request
