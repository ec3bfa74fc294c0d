#!/usr/bin/env bash
# The profile dialog from the main window's profile button: Add makes a new
# default profile file and lists it, Load lists an existing one (by its own
# name, whatever its extension), Delete removes a row of the user's (not its
# file; the program's three rows stay), checking the fourth row and Apply store the
# list and load the file that row names - not a new $Profile4 - and the main
# window's Apply then saves to it. The dialog opens again with that row
# checked; a switch from the profile menu checks its row, or asks first when
# the dialog holds a change; Cancel after changes leaves the settings alone;
# Exit with the dialog open closes it and ends the program. A screenshot of the dialog
# with four rows is kept for people to look at.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/program_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/profile_dialog_helpers.sh"

program_reset
# Profiles of the user's own, outside the profile folder. The one Load
# brings in makes A type B, which the main window shows as a checked A key.
files=$E2E_WORK/my-profiles
mkdir -p "$files"
quiet="$files/Quiet Night.zpf"
printf '%s\n' '{"assignments": [{"index": 30, "type": 2, "aux": 0, "value": 48}]}' >"$E2E_WORK/quiet.json"
e2e_run zpf.exe build "$(e2e_winpath "$E2E_WORK/quiet.json")" "$(e2e_winpath "$quiet")"
((rc == 0)) || e2e_fail "zpf could not build the profile to load: $(cat "$out")"
raid=$files/Raid.zpf

key='HKCU\Software\Zentaric_Morvane\Zentaric\PROFILES'
# The PROFILES values as "NAME=VALUE" lines, sorted.
settings() {
  e2e_run "$E2E_REG_EXE" query "$key" >/dev/null 2>&1
  sed -nE 's/^ +([A-Za-z0-9]+) +REG_SZ +(.*)$/\1=\2/p' "$out" | tr -d '\r' | sort
}
setting() { settings | sed -n "s/^$1=//p"; }

program_shown
[[ $(program_item_field 1058 checked) == 0 ]] || e2e_fail "A is assigned in the first profile already"

# ---- the dialog's own probes
rows() {
  program_winprobe list 1007
  grep '^row ' "$out" | tr -d '\r'
}
row_count() { rows | wc -l; }
# One row's field: checked, selected, or a column's text (name 2, folder 3).
row_checked() { rows | sed -n "s/^row $1 checked=\([01]\).*/\1/p"; }
row_text() { rows | awk -F'\t' -v row="$1" -v col="$2" '$1 ~ "^row " row " " { print $(col + 1) }'; }
checked_rows() { rows | sed -n 's/^row \([0-9]*\) checked=1.*/\1/p' | tr '\n' ' '; }
# The main window's profile button caption (it may hold blanks).
profile_caption() {
  program_winprobe item 1005
  sed -n 's/.* text=//p' "$out" | tr -d '\r'
}
click_at() {
  program_winprobe list-point 1007 "$1" "$2"
  local point x y
  point=$(tr -d '\r' <"$out")
  [[ $point =~ ^x=(-?[0-9]+)\ y=(-?[0-9]+)$ ]] || e2e_fail "no point for row $1 $2: $point"
  x=${BASH_REMATCH[1]}
  y=${BASH_REMATCH[2]}
  xdotool mousemove --sync "$x" "$y" click 1 2>>"$E2E_WORK/xdotool.err" || e2e_fail "xdotool could not click"
}
_rows_are() { [[ $(row_count) == "$1" ]]; }

# ---- opening: the three user profiles, the active one checked, nothing to apply
profile_dialog_open
[[ $(row_count) == 3 ]] || e2e_fail "the dialog opened with other rows: $(rows)"
for n in 0 1 2; do
  [[ $(row_text $n 2) == "\$Profile$((n + 1))" ]] || e2e_fail "row $n: $(rows)"
  [[ $(row_text $n 3) == *'\Zentaric_E\' ]] || e2e_fail "row $n's folder: $(rows)"
done
[[ $(checked_rows) == "0 " ]] || e2e_fail "not only row 0 checked: $(rows)"
[[ $(profile_dialog_apply_enabled) == 0 ]] || e2e_fail "Apply is enabled on opening"

# ---- Add: a new default profile file, listed at the end
profile_dialog_choose 1010 "$raid"
grep -q '新情景模式' "$E2E_WORK/file-dialog-1010.txt" ||
  e2e_fail "Add did not offer the new profile's name: $(cat "$E2E_WORK/file-dialog-1010.txt")"
e2e_wait_until 20 _rows_are 4 || e2e_fail "Add listed nothing: $(rows)"
[[ $(row_text 3 2) == Raid && $(row_text 3 3) == "$(e2e_winpath "$files")\\" ]] || e2e_fail "the added row: $(rows)"
[[ $(profile_dialog_apply_enabled) == 1 ]] || e2e_fail "Add left Apply disabled"
[[ -f $raid ]] || e2e_fail "Add made no file"
e2e_run zpf.exe check "$(e2e_winpath "$raid")"
((rc == 0)) || e2e_fail "the added file is no valid profile: $(cat "$out")"
e2e_run zpf.exe dump --json "$(e2e_winpath "$raid")"
grep -q '"default_flag": 0' "$out" || e2e_fail "the added file's default flag: $(cat "$out")"
grep -q '"assignments": \[\]' "$out" || e2e_fail "the added file is not a default profile: $(cat "$out")"

# ---- Load: an existing file, listed, not touched
cp "$quiet" "$E2E_WORK/quiet-before.zpf"
profile_dialog_choose 1008 "$quiet"
e2e_wait_until 20 _rows_are 5 || e2e_fail "Load listed nothing: $(rows)"
[[ $(row_text 4 2) == "Quiet Night" ]] || e2e_fail "the loaded row: $(rows)"
cmp -s "$quiet" "$E2E_WORK/quiet-before.zpf" || e2e_fail "Load changed the file"

# ---- Delete the added row: the one after it is selected, the file stays
click_at 3 1
_row3_selected() { rows | grep -q '^row 3 checked=0 selected=1'; }
e2e_wait_until 20 _row3_selected || e2e_fail "a click did not select row 3: $(rows)"
program_winprobe dlg-command 1011
e2e_wait_until 20 _rows_are 4 || e2e_fail "Delete removed nothing: $(rows)"
[[ $(row_text 3 2) == "Quiet Night" ]] || e2e_fail "Delete removed the wrong row: $(rows)"
rows | grep -q '^row 3 checked=0 selected=1' || e2e_fail "the next row is not selected: $(rows)"
[[ -f $raid ]] || e2e_fail "Delete removed the file"

# ---- the fourth row checked by the user: only it, Apply on
click_at 3 check
_fourth_checked() { [[ $(checked_rows) == "3 " ]]; }
e2e_wait_until 20 _fourth_checked || e2e_fail "checking the fourth row: $(rows)"
# The check shows as soon as the list sets it; the dialog hears of it from
# the list's notification a moment later, so Apply is waited for.
_dialog_apply_on() { e2e_run winprobe.exe dlg-item 1012 && ((rc == 0)) && grep -qE '(^| )enabled=1' "$out"; }
e2e_wait_until 20 _dialog_apply_on || e2e_fail "Apply is off after the check: $(cat "$out")"
e2e_screenshot profile-dialog >/dev/null
[[ -z $(settings | grep -E '^(PROFILE|ACTIVE)') ]] || e2e_fail "settings written before Apply: $(settings)"

# ---- Apply: the list and the choice stored, the chosen file loaded
program_winprobe dlg-command 1012
_applied() { [[ $(profile_dialog_apply_enabled) == 0 ]]; }
e2e_wait_until 20 _applied || e2e_fail "Apply stayed enabled"
quiet_win=$(e2e_winpath "$quiet")
[[ $(setting PROFILE00) == 4 ]] || e2e_fail "PROFILE00: $(settings)"
[[ $(setting PROFILE04) == "$quiet_win" ]] || e2e_fail "PROFILE04 is not the fourth row's file: $(settings)"
[[ $(setting PROFILE01) == *'\Zentaric_E\$Profile1' ]] || e2e_fail "PROFILE01, the first profile's own file: $(settings)"
[[ $(setting ACTIVE) == 3 ]] || e2e_fail "ACTIVE: $(settings)"
_a_assigned() { [[ $(program_item_field 1058 checked) == 1 ]]; }
e2e_wait_until 20 _a_assigned || e2e_fail "the main window does not show the loaded file's A"
[[ $(profile_caption) == "Quiet Night" ]] || e2e_fail "the profile button: $(cat "$out")"
[[ ! -e $PROGRAM_PROFILES/\$Profile4 ]] || e2e_fail "a \$Profile4 was made"
cmp -s "$quiet" "$E2E_WORK/quiet-before.zpf" || e2e_fail "loading changed the chosen file"
program_winprobe dlg-command 1
e2e_wait_until 20 _profile_dialog_gone || e2e_fail "OK did not close the dialog"

# The main window's Apply saves to that file, not to $Profile4.
program_winprobe command 1138
_box() { e2e_run winprobe.exe msgbox && ((rc == 0)); }
e2e_wait_until 20 _box || e2e_fail "the default restore asked nothing"
program_winprobe answer 6
_apply_on() { [[ $(program_item_field 1006 enabled) == 1 ]]; }
e2e_wait_until 20 _apply_on || e2e_fail "the restore left the main window's Apply off"
program_winprobe command 1006
_saved() { ! cmp -s "$quiet" "$E2E_WORK/quiet-before.zpf"; }
e2e_wait_until 20 _saved || e2e_fail "the main window's Apply did not write the chosen file"
e2e_run zpf.exe dump --json "$(e2e_winpath "$quiet")"
! grep -q '"index": 30,' "$out" || e2e_fail "the saved file still maps A: $(cat "$out")"
[[ ! -e $PROGRAM_PROFILES/\$Profile4 ]] || e2e_fail "the main window's Apply made a \$Profile4"

# ---- opening again: the fourth row is there and checked
profile_dialog_open
[[ $(row_count) == 4 && $(row_text 3 2) == "Quiet Night" ]] || e2e_fail "the list on reopening: $(rows)"
[[ $(checked_rows) == "3 " ]] || e2e_fail "the active row on reopening: $(rows)"
[[ $(profile_dialog_apply_enabled) == 0 ]] || e2e_fail "Apply is enabled on reopening"
e2e_screenshot profile-dialog-reopened >/dev/null

# ---- a switch from the profile menu while the dialog is open checks that
# row and leaves nothing to apply; with a change not applied it asks first
program_winprobe command 9002
_second_checked() { [[ $(checked_rows) == "1 " ]]; }
e2e_wait_until 20 _second_checked || e2e_fail "the switch to profile 2 did not check row 1: $(rows)"
[[ $(profile_dialog_apply_enabled) == 0 ]] || e2e_fail "Apply is enabled after the switch"
[[ $(profile_caption) == '$Profile2' && $(setting ACTIVE) == 1 ]] || e2e_fail "the switch: $(settings)"
click_at 0 check
_first_checked() { [[ $(checked_rows) == "0 " ]]; }
e2e_wait_until 20 _first_checked || e2e_fail "checking row 0: $(rows)"
program_winprobe command 9003
_question() { e2e_run winprobe.exe msgbox && grep -q 'text=Save this scene mode setting?? ' "$out"; }
e2e_wait_until 20 _question || e2e_fail "the switch with the dialog's change asked nothing: $(cat "$out")"
program_winprobe answer 7
_third_active() { [[ $(setting ACTIVE) == 2 && $(profile_caption) == '$Profile3' ]]; }
e2e_wait_until 20 _third_active || e2e_fail "the switch after No: $(settings)"

# ---- Cancel after changes: nothing stored, nothing loaded
before=$(settings)
click_at 3 1
program_winprobe dlg-command 1011
e2e_wait_until 20 _rows_are 3 || e2e_fail "Delete before Cancel: $(rows)"
click_at 2 check
_third_checked() { [[ $(checked_rows) == "2 " ]]; }
e2e_wait_until 20 _third_checked || e2e_fail "checking row 2: $(rows)"
program_winprobe dlg-command 2
e2e_wait_until 20 _profile_dialog_gone || e2e_fail "Cancel did not close the dialog"
[[ $(settings) == "$before" ]] || e2e_fail "Cancel changed the settings: $before -> $(settings)"
[[ $(profile_caption) == '$Profile3' ]] || e2e_fail "Cancel changed the loaded profile: $(profile_caption)"

# ---- the program's own rows stay; a file of another extension keeps its
# name; the checked row is what the keys then do. $Profile2 makes Q type N,
# a backup of it (x.bak) makes Q type M.
program_profile_from_json '{"assignments": [{"index": 16, "type": 2, "aux": 0, "value": 49}]}' 2
backup=$files/x.bak
printf '%s\n' '{"assignments": [{"index": 16, "type": 2, "aux": 0, "value": 50}]}' >"$E2E_WORK/backup.json"
e2e_run zpf.exe build "$(e2e_winpath "$E2E_WORK/backup.json")" "$(e2e_winpath "$backup")"
((rc == 0)) || e2e_fail "zpf could not build the backup: $(cat "$out")"
cp "$backup" "$E2E_WORK/backup-before.bak"
# What Q types, in a keylog of its own each time: Wine gives a window of
# another process no input again after a modal dialog of the program had it.
q_arrives_as() { e2e_press_until_arrives --new-keylog "$E2E_WORK/keylog.$1.log" 24 "^WM_KEYDOWN vk=$1 "; }

profile_dialog_open
[[ $(row_count) == 4 ]] || e2e_fail "the list before the deletes: $(rows)"
click_at 0 1
program_winprobe dlg-command 1011
_own_rows_notice() { e2e_run winprobe.exe msgbox && grep -q "text=\$Profile1 to \$Profile3 are the program's own profiles" "$out"; }
e2e_wait_until 20 _own_rows_notice || e2e_fail "deleting row 0 said nothing: $(cat "$out")"
program_winprobe answer 1
[[ $(row_count) == 4 && $(row_text 0 2) == '$Profile1' ]] || e2e_fail "row 0 was deleted: $(rows)"
profile_dialog_choose 1008 "$backup"
e2e_wait_until 20 _rows_are 5 || e2e_fail "Load listed no backup: $(rows)"
[[ $(row_text 4 2) == x.bak ]] || e2e_fail "the backup's row hides its extension: $(rows)"
click_at 4 check
_fifth_checked() { [[ $(checked_rows) == "4 " ]]; }
e2e_wait_until 20 _fifth_checked || e2e_fail "checking the backup's row: $(rows)"
program_winprobe dlg-command 1
e2e_wait_until 20 _profile_dialog_gone || e2e_fail "OK did not close the dialog"
[[ $(setting PROFILE05) == "$(e2e_winpath "$backup")" ]] || e2e_fail "PROFILE05 is not the backup: $(settings)"
q_arrives_as 0x4d || e2e_fail "Q does not type M with the backup checked"
cmp -s "$backup" "$E2E_WORK/backup-before.bak" || e2e_fail "loading changed the backup"
[[ ! -e $files/x.zpf ]] || e2e_fail "an x.zpf was made instead of reading x.bak"

profile_dialog_open
[[ $(row_text 4 2) == x.bak && $(checked_rows) == "4 " ]] || e2e_fail "the backup's row on reopening: $(rows)"
e2e_screenshot profile-dialog-backup-row >/dev/null
click_at 1 check
e2e_wait_until 20 _second_checked || e2e_fail "checking \$Profile2: $(rows)"
program_winprobe dlg-command 1
e2e_wait_until 20 _profile_dialog_gone || e2e_fail "OK did not close the dialog"
q_arrives_as 0x4e || e2e_fail "Q does not type N with \$Profile2 checked"

# ---- Exit with the dialog open: it closes, the program ends
profile_dialog_open
program_kill
