#!/usr/bin/env bash
# One program at a time: "/Start" stays in the tray, a plain second start
# brings the first one's window up and ends, "/kill" (any case) ends the
# running one, Ctrl+Backspace shows and hides the window once per press, and
# the keyboard is software-controlled exactly while the program runs.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/hid_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/program_helpers.sh"

program_reset
hid_kbsim_serve

# Nothing runs: /Kill ends at once, quietly.
e2e_run Zentaric.exe /Kill
((rc == 0)) || e2e_fail "/Kill with nothing running exited with $rc"
e2e_run winprobe.exe main
((rc == 1)) || e2e_fail "/Kill with nothing running left a window: $(cat "$out")"

# The hot-key listener tells what it hears and decides, for a failure below.
ZENTARIC_TRACE_HOT_KEY=1 ZENTARIC_WINEDEBUG=-all,warn+seh program_start /Start
zentaric_out=$PROGRAM_OUT
listener_saw() { grep -a 'hot key:' "$zentaric_out" | sed 's/.*hot key: //; s/\\n"$//' | tail -n 12; }
hid_expect_status 'mode: software-controlled' "start-up"
hid_expect_status 'light: 05 02' "start-up"
[[ $(program_main_field visible) == 0 ]] || e2e_fail "/Start showed the window"
program_winprobe main
[[ $(sed -n 's/.* title=//p' "$out" | tr -d '\r') == "Gaming keyboard setting" ]] || e2e_fail "the main window: $(cat "$out")"

# The tray's menu opens (its items are the menu resource's, which the
# resource tests check; a screenshot of it is kept by program_window).
program_winprobe tray rbuttonup
_menu_open() { e2e_run winprobe.exe menu && ((rc == 0)); }
e2e_wait_until 20 _menu_open || e2e_fail "right-clicking the tray icon showed no menu"
program_winprobe close-menu
_menu_closed() { e2e_run winprobe.exe menu; ((rc == 1)); }
e2e_wait_until 20 _menu_closed || e2e_fail "the tray menu did not close"

# A single click shows the profile menu once the double-click time is over;
# a double click opens the window and shows no menu.
program_winprobe tray lbuttondown
e2e_wait_until 20 _menu_open || e2e_fail "a single click on the tray icon showed no profile menu"
program_winprobe close-menu
e2e_wait_until 20 _menu_closed || e2e_fail "the profile menu did not close"
program_winprobe tray doubleclick
_shown() { [[ $(program_main_field visible) == 1 ]]; }
e2e_wait_until 20 _shown || e2e_fail "a double click on the tray icon did not open the window"
# Longer than the double-click time: a pending single click would have
# shown its menu by then.
! e2e_wait_until 2 _menu_open || e2e_fail "a double click also showed the profile menu"
program_winprobe command 1124  # Close: hidden again
_hidden() { [[ $(program_main_field visible) == 0 ]]; }
e2e_wait_until 20 _hidden || e2e_fail "Close did not hide the window"

# A plain second start opens the first one's window, with a taskbar button.
first=$PROGRAM_PID
e2e_run Zentaric.exe
((rc == 0)) || e2e_fail "the second start exited with $rc"
e2e_wait_until 20 _shown || e2e_fail "the second start did not bring the window up"
[[ $(program_main_field appwindow) == 1 && $(program_main_field toolwindow) == 0 ]] || e2e_fail "the opened window: $(cat "$out")"
kill -0 "$first" || e2e_fail "the first instance ended"

# Enter and Esc in the window press neither OK (Apply and hide) nor Cancel
# (hide). Nothing comes back to wait for: the window is watched for a while.
main_wid=$(e2e_window_of "$first" '^Gaming keyboard setting$')
e2e_focus "$main_wid"
e2e_key 36 Escape  # Return; Escape by name, as xdotool takes a lone 9 for the digit
! e2e_wait_until 2 _hidden || e2e_fail "Enter or Esc hid the window"

# Ctrl+Backspace toggles, once per press, from whichever window has the keys.
log=$E2E_WORK/keylog.log
e2e_keylog_start "$log" >/dev/null
_listening() { grep -aq 'hot key: raw keyboard input registered' "$zentaric_out"; }
e2e_wait_until 30 _listening || e2e_fail "the hot-key listener never read raw keyboard input: $(listener_saw)"
# A press as long as a person's.
xdotool keydown 37 keydown 22 && sleep 0.15 && xdotool keyup 22 keyup 37  # Ctrl, Backspace
e2e_wait_until 20 _hidden || e2e_fail "Ctrl+Backspace did not hide the window; the listener saw:
$(listener_saw)"
xdotool keydown 37 keydown 22
e2e_wait_until 20 _shown || e2e_fail "Ctrl+Backspace did not show the window; the listener saw:
$(listener_saw)"
# Held for half a second, and watched all along: its auto-repeats, if the X
# server makes them, must not hide the window again.
! e2e_wait_until 0.5 _hidden || e2e_fail "holding Ctrl+Backspace toggled more than once; the listener saw:
$(listener_saw)"
xdotool keyup 22 keyup 37
[[ $(program_main_field visible) == 1 ]] || e2e_fail "holding Ctrl+Backspace toggled more than once; the listener saw:
$(listener_saw)"

# "/kill" in any case ends it; the keyboard is stand-alone again.
e2e_run Zentaric.exe /kill
((rc == 0)) || e2e_fail "/kill exited with $rc"
PROGRAM_PID=$first
program_gone 60 || e2e_fail "/kill did not end the running instance"
hid_expect_status 'mode: stand-alone' "after /kill"
