#!/usr/bin/env bash
# The key editor opened from the main window's buttons: it opens next to the
# button with the key's own view, the mode buttons switch views, the
# multimedia and function drop-downs hold their tables, Apply waits for a
# change, Cancel and OK close it and give the button its look back.
# Screenshots of every view are kept for people to look at.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/program_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/editor_helpers.sh"

program_reset
# W (0x11) is V+ (multimedia 6), E (0x12) is Paste (function 6).
program_profile_from_json '{
  "assignments": [
    {"index": 17, "type": 7, "aux": 0, "value": 6},
    {"index": 18, "type": 8, "aux": 0, "value": 6}
  ]
}'
program_shown

# Which of the four views shows: exactly its controls.
expect_view() {
  local view=$1 id
  local -A shown=([single]=1127 [media]=1128 [function]=1129 [macro]=1019)
  for id in 1127 1128 1129 1019 1126 1020; do
    local want=0
    [[ ${shown[$view]} == "$id" ]] && want=1
    [[ $view == macro && ( $id == 1126 || $id == 1020 ) ]] && want=1
    [[ $(editor_field $id visible) == "$want" ]] || e2e_fail "$view view: control $id visible is not $want"
  done
  local -A mode=([single]=1028 [macro]=1029 [media]=1030 [function]=1031)
  for id in 1028 1029 1030 1031; do
    local want=0
    [[ ${mode[$view]} == "$id" ]] && want=1
    [[ $(editor_field $id checked) == "$want" ]] || e2e_fail "$view view: mode button $id checked is not $want"
  done
}

# Where the editor must open for a button: the first corner of the button
# with room for it on the 1280x1024 screen, right-below first.
expect_next_to() {
  local bx by bw bh ex ey ew eh x y
  read -r bx by bw bh < <(program_item_field "$1" screen | tr ',' ' ')
  program_winprobe editor
  read -r ex ey ew eh < <(sed -nE 's/.* rect=([^ ]*).*/\1/p' "$out" | tr ',' ' ')
  local right=$((bx + bw)) bottom=$((by + bh))
  if ((1280 - right >= ew && 1024 - bottom >= eh)); then x=$right y=$bottom
  elif ((1280 - right >= ew && by >= eh)); then x=$right y=$((by - eh))
  elif ((bx >= ew && 1024 - bottom >= eh)); then x=$((bx - ew)) y=$bottom
  elif ((bx >= ew && by >= eh)); then x=$((bx - ew)) y=$((by - eh))
  else x=$right y=$bottom
  fi
  ((ex == x && ey == y)) || e2e_fail "the editor for $1 is at $ex,$ey, not at $x,$y (button $bx,$by ${bw}x$bh)"
}

# W plays V+: the multimedia view with V+ chosen; the main window's button
# took the highlighted look and the editor sits at its lower right.
editor_open 1045
expect_view media
[[ $(editor_field 1128 count) == 18 ]] || e2e_fail "the multimedia list: $(cat "$out")"
[[ $(editor_field 1128 selection) == 6 ]] || e2e_fail "V+ is not chosen: $(cat "$out")"
[[ $(editor_field 1015 enabled) == 0 ]] || e2e_fail "Apply is enabled before any change"
# Apply is no skinned button: its template puts it where the skin leaves
# room for it, left of OK.
[[ $(editor_field 1015 rect) == 267,382,101,33 ]] || e2e_fail "Apply is not at its place: $(cat "$out")"
expect_next_to 1045
# Another multimedia key is a change to apply.
program_winprobe editor-select 1128 3
_apply_on() { [[ $(editor_field 1015 enabled) == 1 ]]; }
e2e_wait_until 20 _apply_on || e2e_fail "choosing another multimedia key did not enable Apply"
program_winprobe editor-select 1128 6
e2e_screenshot editor-media-view >/dev/null

# The single-key button leaves a multimedia key for a single key: nothing
# captured yet; the function button shows the function list.
editor_click 1028
_single() { [[ $(editor_field 1127 visible) == 1 ]]; }
e2e_wait_until 20 _single || e2e_fail "the single-key button did not show the key input"
expect_view single
[[ $(editor_field 1015 enabled) == 1 ]] || e2e_fail "Apply did not enable after a mode change"
e2e_screenshot editor-single-key-view >/dev/null
editor_click 1031
_function() { [[ $(editor_field 1129 visible) == 1 ]]; }
e2e_wait_until 20 _function || e2e_fail "the function button did not show the function list"
expect_view function
[[ $(editor_field 1129 count) == 13 ]] || e2e_fail "the function list: $(cat "$out")"
editor_click 1029
_macro() { [[ $(editor_field 1019 visible) == 1 ]]; }
e2e_wait_until 20 _macro || e2e_fail "the macro button did not show the macro panel"
expect_view macro

# Cancel closes it and leaves the profile untouched.
editor_click 2
editor_closed
[[ $(program_item_field 1006 enabled) == 0 ]] || e2e_fail "Cancel enabled the main window's Apply"

# E does Paste: the function view with Paste chosen.
editor_open 1046
expect_view function
[[ $(editor_field 1129 selected) == Paste ]] || e2e_fail "Paste is not chosen: $(cat "$out")"
e2e_screenshot editor-function-view >/dev/null
editor_click 2
editor_closed

program_kill
