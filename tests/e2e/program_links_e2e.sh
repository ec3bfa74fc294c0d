#!/usr/bin/env bash
# Automatic profile switching: a window of a linked program coming to the
# front makes that program's profile active by itself, and a window of a
# program that is not linked brings the user's chosen profile back. Two
# receiving windows of two programs, keylog.exe and a copy of it named
# game.exe that is linked to profile 2 (Q becomes N), are brought to the
# front in turn, 20 times, and Q typed into each arrives as Q in keylog and
# as N in the copy, every make with its break. The program's own window in
# front changes nothing; the game coming to the front while the profile
# dialog is open waits until it closes; with the linked profile's file gone the profile
# that acts stays (the tooltip says why) and no new file is made; a restart
# under the game follows it, and neither "ACTIVE" nor the links are ever
# written by a switch.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/hid_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/program_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/profile_dialog_helpers.sh"

ALTERNATIONS=${ZENTARIC_LINKS_ALTERNATIONS:-20}

program_reset
# Profile 1, the user's: Q as it is. Profile 2: Q (0x10) becomes N (0x31).
program_profile_from_json '{"assignments": []}' 1
profile2_json='{"assignments": [{"index": 16, "type": 2, "aux": 0, "value": 49}]}'
program_profile_from_json "$profile2_json" 2

# A link names its profile file by the path the program itself uses.
profile2=$(program_profile_winpath 2)

game=$E2E_WORK/game.exe
cp "$ZENTARIC_BIN/keylog.exe" "$game"

program_set PROFILES ACTIVE 0
program_set LINKS COUNT 1
program_set LINKS PROGRAM01 game.exe
program_set LINKS PROFILE01 "$profile2"

program_shown

# The two receivers. keylog prints its window handle first: the foreground
# change needs that one, the X focus the X window.
start_receiver() {  # EXE LOG -> RECEIVER_HWND, RECEIVER_WID
  local exe=$1 log=$2
  rm -f "$log"
  e2e_start "$exe" "$(e2e_winpath "$log")"
  e2e_show_on_fail "$log"
  e2e_wait_line 60 "$log" '^ready hwnd=' || e2e_fail "$(basename "$exe") did not show its window"
  RECEIVER_HWND=$(sed -nE 's/^ready hwnd=(0x[0-9a-f]+).*/\1/p' "$log" | head -n 1)
  RECEIVER_WID=$(e2e_window_of "$pid" '^Zentaric keylog$')
}
keylog_log=$E2E_WORK/keylog.log
game_log=$E2E_WORK/game.log
start_receiver keylog.exe "$keylog_log"
keylog_hwnd=$RECEIVER_HWND keylog_wid=$RECEIVER_WID
start_receiver "$game" "$game_log"
game_hwnd=$RECEIVER_HWND game_wid=$RECEIVER_WID
e2e_log "keylog $keylog_hwnd (X $keylog_wid), game $game_hwnd (X $game_wid)"

# What a user's click on a window does: it comes to the front (the probe
# stands in for the system's event under Wine) and has the keyboard.
# Wine once left another window in front for 5 s after a SetForegroundWindow
# that answered 1 (the switching bench saw it once in about a thousand
# changes; winprobe then sends no event): that click is made again.
_in_front() { e2e_run winprobe.exe foreground "$1"; ((rc == 0)); }
bring_to_front() {  # HWND
  e2e_wait_until 20 _in_front "$1" || e2e_fail "window $1 did not come to the front: $(cat "$out")"
}
to_front() {  # HWND WID
  bring_to_front "$1"
  e2e_focus "$2"
}

# The main window's profile button: its caption names the active profile,
# and the program whose window made it active; the tooltip says the same and
# what an automatic switch could not do.
profile_caption() {
  program_winprobe item 1005
  sed -n 's/.* text=//p' "$out" | tr -d '\r'
}
_caption_is() { [[ $(profile_caption) == "$1" ]]; }
expect_caption() {  # CAPTION WHAT
  e2e_wait_until 20 _caption_is "$1" || e2e_fail "$2: the profile button says '$(profile_caption)', not '$1'"
}
profile_tooltip() {
  program_winprobe tooltip 1005
  tr -d '\r' <"$out" | sed '1s/^text=//'
}
tooltip_prefix=$'\u5f53\u524d\u60c5\u666f\u6a21\u5f0f: '  # "当前情景模式: "
user_caption='$Profile1'
game_caption='$Profile2 (game.exe)'

# One press of Q into the window that has the X focus, and what came to its
# log: the activation publishes the table to the filter before the profile
# button changes, so once the button says so a single press shows it.
press_q_into() {  # LOG VK WHAT
  local log=$1 vk=$2 what=$3 mark keys
  mark=$(wc -l <"$log")
  _q_up() { tail -n +$((mark + 1)) "$log" | grep -qE '^[0-9]+ WM_KEYUP '; }
  e2e_key 24
  e2e_wait_until 20 _q_up || e2e_fail "$what: no key came up in $(basename "$log")"
  keys=$(tail -n +$((mark + 1)) "$log" | sed -nE 's/^[0-9]+ (WM_KEY(DOWN|UP) vk=0x[0-9a-f]+ scan=0x[0-9a-f]+) .*/\1/p')
  e2e_expect_text "$what: Q in $(basename "$log")" "$keys" \
    "WM_KEYDOWN vk=$vk scan=0x$(vk_scan "$vk")
WM_KEYUP vk=$vk scan=0x$(vk_scan "$vk")"
}
vk_scan() { case $1 in 0x51) echo 10 ;; 0x4e) echo 31 ;; *) e2e_fail "no scan code for $1" ;; esac; }

# Every make in a receiver's log has its break, and no key is down when it
# ends or when the focus comes to it (keylog lists the keys down then).
expect_makes_broken() {  # LOG
  python3 - "$1" <<'PY' || e2e_fail "a key was left down in $(basename "$1")"
import re, sys
held, bad = set(), []
for line in open(sys.argv[1], encoding="utf-8"):
    m = re.match(r"^\d+ WM_(?:SYS)?KEY(DOWN|UP) vk=(0x[0-9a-f]+) .* prev=([01])", line)
    if m:
        edge, vk, prev = m.groups()
        if edge == "DOWN":
            if vk in held and prev == "0":
                bad.append(f"a second make of {vk} without a break: {line.strip()}")
            held.add(vk)
        elif vk in held:
            held.discard(vk)
        else:
            bad.append(f"a break of {vk} without a make: {line.strip()}")
    elif " down=" in line:
        bad.append(f"keys down as the focus came: {line.strip()}")
bad += [f"{vk} still down at the end" for vk in sorted(held)]
for b in bad:
    print(b, file=sys.stderr)
sys.exit(1 if bad else 0)
PY
}

# ---- the two programs in turn
to_front "$keylog_hwnd" "$keylog_wid"
expect_caption "$user_caption" "keylog in front at first"
press_q_into "$keylog_log" 0x51 "keylog in front at first"
for ((i = 1; i <= ALTERNATIONS; i++)); do
  if ((i % 2)); then
    to_front "$game_hwnd" "$game_wid"
    expect_caption "$game_caption" "game in front ($i)"
    press_q_into "$game_log" 0x4e "game in front ($i)"
  else
    to_front "$keylog_hwnd" "$keylog_wid"
    expect_caption "$user_caption" "keylog in front ($i)"
    press_q_into "$keylog_log" 0x51 "keylog in front ($i)"
  fi
done
e2e_log "$ALTERNATIONS alternations done"
[[ $(program_setting PROFILES ACTIVE) == 0 ]] || e2e_fail "an automatic switch wrote ACTIVE: $(program_setting PROFILES ACTIVE)"

# ---- the program's own window in front changes nothing
to_front "$game_hwnd" "$game_wid"
expect_caption "$game_caption" "game in front before the main window"
e2e_expect_text "the tooltip with game in front" "$(profile_tooltip)" "$tooltip_prefix$game_caption"
main_hwnd=$(program_main_field hwnd)
bring_to_front "$main_hwnd"
_caption_left() { ! _caption_is "$game_caption"; }
_caption_left_user() { ! _caption_is "$user_caption"; }
! e2e_wait_until 2 _caption_left || e2e_fail "the main window in front changed the profile to '$(profile_caption)'"
e2e_expect_text "the tooltip with the main window in front" "$(profile_tooltip)" "$tooltip_prefix$game_caption"
# Profile 2's button stays checked. Q typed now does not reach the game
# (Wine's foreground is the main window, which logs nothing); back in the
# game it is N still.
[[ $(program_item_field 1136 checked) == 1 ]] || e2e_fail "profile 2's button is not checked with the main window in front"
to_front "$game_hwnd" "$game_wid"
press_q_into "$game_log" 0x4e "game in front after the main window"

# ---- the profile dialog open: the game in front waits until it closes
to_front "$keylog_hwnd" "$keylog_wid"
expect_caption "$user_caption" "keylog in front before the profile dialog"
profile_dialog_open
bring_to_front "$game_hwnd"
! e2e_wait_until 2 _caption_left_user || e2e_fail "the game switched the profile under the open dialog: '$(profile_caption)'"
program_winprobe dlg-command 2
e2e_wait_until 20 _profile_dialog_gone || e2e_fail "Cancel did not close the profile dialog"
expect_caption "$game_caption" "the game's profile once the dialog closed"
to_front "$game_hwnd" "$game_wid"
press_q_into "$game_log" 0x4e "game in front after the dialog"

# ---- the linked profile's file gone: the current profile stays, and is
# not replaced by a new default file
to_front "$keylog_hwnd" "$keylog_wid"
expect_caption "$user_caption" "keylog in front before the file went"
rm -f "$PROGRAM_PROFILES/\$Profile2"
to_front "$game_hwnd" "$game_wid"
missing_tooltip="$tooltip_prefix$user_caption
game.exe: \$Profile2 is missing or damaged, not loaded"
_tooltip_is() { [[ $(profile_tooltip) == "$missing_tooltip" ]]; }
e2e_wait_until 20 _tooltip_is || e2e_expect_text "the tooltip with the linked file gone" "$(profile_tooltip)" "$missing_tooltip"
expect_caption "$user_caption" "game in front with its profile's file gone"
press_q_into "$game_log" 0x51 "game in front with its profile's file gone"
[[ ! -e $PROGRAM_PROFILES/\$Profile2 ]] || e2e_fail "the missing linked profile was made anew"
# Back, and the next time the game is in front its profile acts again.
program_profile_from_json "$profile2_json" 2
to_front "$keylog_hwnd" "$keylog_wid"
expect_caption "$user_caption" "keylog in front with the file back"
e2e_expect_text "the tooltip with the file back" "$(profile_tooltip)" "$tooltip_prefix$user_caption"
to_front "$game_hwnd" "$game_wid"
expect_caption "$game_caption" "game in front with the file back"
press_q_into "$game_log" 0x4e "game in front with the file back"

# ---- a restart keeps the links, and the user's profile: started in the
# tray under the game, the program follows the game, and the user's profile
# comes back with keylog
program_kill
links_now() { echo "COUNT=$(program_setting LINKS COUNT) PROGRAM01=$(program_setting LINKS PROGRAM01) PROFILE01=$(program_setting LINKS PROFILE01)"; }
e2e_expect_text "the links after the program ended" "$(links_now)" "COUNT=1 PROGRAM01=game.exe PROFILE01=$profile2"
[[ $(program_setting PROFILES ACTIVE) == 0 ]] || e2e_fail "ACTIVE after the program ended: $(program_setting PROFILES ACTIVE)"
front=$(program_winprobe foreground; tr -d '\r' <"$out")
[[ $front == "foreground=$game_hwnd" ]] || e2e_fail "the game is not in front for the restart: $front"
program_start /Start
expect_caption "$game_caption" "started under the game"
e2e_focus "$game_wid"
press_q_into "$game_log" 0x4e "game in front after the restart"
to_front "$keylog_hwnd" "$keylog_wid"
expect_caption "$user_caption" "keylog in front after the restart"
press_q_into "$keylog_log" 0x51 "keylog in front after the restart"
[[ $(program_setting PROFILES ACTIVE) == 0 ]] || e2e_fail "ACTIVE at the end: $(program_setting PROFILES ACTIVE)"

# Both receivers in front once more: the focus coming to each lists any key
# still down.
to_front "$keylog_hwnd" "$keylog_wid"
to_front "$game_hwnd" "$game_wid"
program_kill
expect_makes_broken "$keylog_log"
expect_makes_broken "$game_log"
