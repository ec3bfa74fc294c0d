#!/usr/bin/env bash
# The profile dialog's linked programs: opened, the checked row is selected
# and its links shown, a stored link by file name shown for any folder; a program is linked to the selected row through the
# program file dialog, another through the menu of running windows (a
# keylog under another name), a program linked again elsewhere moves there,
# one is unlinked. Nothing is stored before Apply; Apply stores the LINKS
# values, Cancel leaves them, and the dialog opens again showing what was
# applied. Deleting a row takes its links with it. Screenshots of the
# dialog with links and of the windows' menu are kept.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/program_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/profile_dialog_helpers.sh"

program_reset
files=$E2E_WORK/games
mkdir -p "$files/Raid Night" "$files/Arena"
raid_exe="$files/Raid Night/raid.exe"
arena_exe=$files/Arena/arena.exe
cp "$ZENTARIC_BIN/keylog.exe" "$raid_exe" || e2e_fail "could not copy keylog"
cp "$ZENTARIC_BIN/keylog.exe" "$arena_exe" || e2e_fail "could not copy keylog"
raid_zpf=$files/Raid.zpf
printf '%s\n' '{"assignments": []}' >"$E2E_WORK/raid.json"
e2e_run zpf.exe build "$(e2e_winpath "$E2E_WORK/raid.json")" "$(e2e_winpath "$raid_zpf")"
((rc == 0)) || e2e_fail "zpf could not build the profile to load: $(cat "$out")"

links_key='HKCU\Software\Zentaric_Morvane\Zentaric\LINKS'
# The LINKS values as "NAME=VALUE" lines, sorted; nothing when there are none.
links_settings() {
  e2e_run "$E2E_REG_EXE" query "$links_key" >/dev/null 2>&1
  ((rc == 0)) || return 0
  sed -nE 's/^ +([A-Za-z0-9]+) +REG_SZ +(.*)$/\1=\2/p' "$out" | tr -d '\r' | sort
}

# ---- the dialog's probes, as profile_dialog's, for either list: the
# profiles (1007) and the selected one's linked programs (1170)
rows() {
  program_winprobe list "$1"
  { grep '^row ' "$out" || true; } | tr -d '\r'
}
row_count() { rows "$1" | wc -l; }
selected_row() { rows "$1" | sed -n 's/^row \([0-9]*\) checked=[01] selected=1.*/\1/p'; }
# The linked programs shown: "name<TAB>folder" lines.
shown_links() { rows 1170 | cut -f2-; }
expect_links() {
  local what=$1
  shift
  local expected=""
  (($# > 0)) && expected=$(printf '%s\n' "$@")
  e2e_expect_text "$what" "$(shown_links)" "$expected"
}
_apply_on() { [[ $(profile_dialog_apply_enabled) == 1 ]]; }
_apply_off() { [[ $(profile_dialog_apply_enabled) == 0 ]]; }
click_at() {
  program_winprobe list-point "$1" "$2" "$3"
  local point
  point=$(tr -d '\r' <"$out")
  [[ $point =~ ^x=(-?[0-9]+)\ y=(-?[0-9]+)$ ]] || e2e_fail "no point for list $1 row $2 $3: $point"
  xdotool mousemove --sync "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" click 1 2>>"$E2E_WORK/xdotool.err" ||
    e2e_fail "xdotool could not click"
}
_selected() { [[ $(selected_row "$1") == "$2" ]]; }
select_row() {
  click_at 1007 "$1" 1
  e2e_wait_until 20 _selected 1007 "$1" || e2e_fail "a click did not select row $1: $(rows 1007)"
}
select_link() {
  click_at 1170 "$1" 0
  e2e_wait_until 20 _selected 1170 "$1" || e2e_fail "a click did not select link $1: $(rows 1170)"
}
# A program linked by its file, through the file dialog, to the selected row.
link_file() {
  local before
  before=$(shown_links)
  profile_dialog_choose 1171 "$1"
  grep -q 'Programs (\*.exe)' "$E2E_WORK/file-dialog-1171.txt" ||
    e2e_fail "the program file dialog offers no programs: $(cat "$E2E_WORK/file-dialog-1171.txt")"
  _links_changed() { [[ $(shown_links) != "$1" ]]; }
  e2e_wait_until 20 _links_changed "$before" || e2e_fail "choosing $1 linked nothing: $(rows 1170)"
}
_menu_open() { e2e_run winprobe.exe menu && ((rc == 0)); }
_menu_closed() { e2e_run winprobe.exe menu; ((rc == 1)); }

winfolder() { local w; w=$(e2e_winpath "$1"); echo "${w%\\*}\\"; }
raid_folder=$(winfolder "$raid_exe")
arena_folder=$(winfolder "$arena_exe")

program_shown
# The running program to link: keylog under another name, in a folder of its own.
arena_log=$E2E_WORK/arena.log
e2e_start "$arena_exe" "$(e2e_winpath "$arena_log")"
e2e_wait_line 30 "$arena_log" '^ready ' || e2e_fail "the arena window did not come up"

# ---- opening: the checked row selected, its links (none) shown
profile_dialog_open
[[ $(selected_row 1007) == 0 ]] || e2e_fail "the checked row is not selected on opening: $(rows 1007)"
expect_links "the first profile's links on opening"
[[ -z $(links_settings) ]] || e2e_fail "links stored before any were made: $(links_settings)"
profile_path() { rows 1007 | awk -F'\t' -v row="$1" '$1 ~ "^row " row " " { print $4 $3 }'; }
profile2=$(profile_path 1)
profile3=$(profile_path 2)
[[ $profile2 == *'\$Profile2' && $profile3 == *'\$Profile3' ]] || e2e_fail "no profiles' paths: $(rows 1007)"
program_winprobe dlg-command 2
e2e_wait_until 20 _profile_dialog_gone || e2e_fail "Cancel did not close the dialog"

# Links stored before (the program reads them as the dialog opens): one by
# a program's file name alone, shown for any folder, and one of a file no
# row lists, which the dialog cannot show and keeps as it is.
set_link() {
  e2e_run "$E2E_REG_EXE" add "$links_key" /v "$1" /t REG_SZ /d "$2" /f
  ((rc == 0)) || e2e_fail "could not store $1: $(cat "$out")"
}
set_link PROGRAM01 notes.exe
set_link PROFILE01 "$profile3"
set_link PROGRAM02 'C:\Old\lost.exe'
set_link PROFILE02 'E:\Gone\Old.zpf'
set_link COUNT 2
stored=$(links_settings)
profile_dialog_open
expect_links "the first profile's links with links stored"
select_row 2
expect_links "the third profile's stored link" "notes.exe	(any folder)"
[[ $(profile_dialog_apply_enabled) == 0 ]] || e2e_fail "Apply is enabled before any change"
profile_dialog_choose 1008 "$raid_zpf"
_four_rows() { [[ $(row_count 1007) == 4 ]]; }
e2e_wait_until 20 _four_rows || e2e_fail "Load listed nothing: $(rows 1007)"

# ---- by its file: raid.exe to the loaded profile
select_row 3
expect_links "the loaded profile's links before linking"
link_file "$raid_exe"
expect_links "the loaded profile's links" "raid.exe	$raid_folder"
e2e_wait_until 20 _apply_on || e2e_fail "linking left Apply disabled"

# ---- by a running window: the menu lists the other programs' windows by
# title and file name, sorted by title; arena's ("Zentaric keylog") is the
# last, so End picks it. The menu's keys come through the program's window.
select_row 1
expect_links "the second profile's links before linking"
e2e_focus "$(e2e_window_of "$PROGRAM_PID" '^Gaming keyboard setting$')"
program_winprobe dlg-command 1172
e2e_wait_until 20 _menu_open || e2e_fail "Running showed no menu"
e2e_screenshot profile-links-menu >/dev/null
e2e_key 115  # End
e2e_key 36   # Return
e2e_wait_until 20 _menu_closed || e2e_fail "the windows' menu stayed open"
_arena_linked() { [[ $(shown_links) == "arena.exe	$arena_folder" ]]; }
e2e_wait_until 20 _arena_linked || e2e_fail "the running window's program was not linked: $(rows 1170)"
# Closed without a pick, the menu links nothing.
program_winprobe dlg-command 1172
e2e_wait_until 20 _menu_open || e2e_fail "Running showed no menu the second time"
program_winprobe close-menu
e2e_wait_until 20 _menu_closed || e2e_fail "the windows' menu did not close"
expect_links "the second profile's links after the menu closed without a pick" "arena.exe	$arena_folder"

# ---- linked again elsewhere, a program moves there; unlinked, it goes
link_file "$raid_exe"
expect_links "the second profile's links with raid.exe moved to it" "arena.exe	$arena_folder" "raid.exe	$raid_folder"
select_row 3
expect_links "the loaded profile's links once raid.exe moved away"
select_row 1
select_link 1
program_winprobe dlg-command 1173
_one_link() { [[ $(row_count 1170) == 1 ]]; }
e2e_wait_until 20 _one_link || e2e_fail "Unlink took nothing away: $(rows 1170)"
expect_links "the second profile's links after Unlink" "arena.exe	$arena_folder"
select_row 3
link_file "$raid_exe"
e2e_screenshot profile-links-linked >/dev/null
e2e_expect_text "the LINKS values before Apply" "$(links_settings)" "$stored"

# ---- Apply stores them, the new ones after those there were, in the order
# they were made
program_winprobe dlg-command 1012
e2e_wait_until 20 _apply_off || e2e_fail "Apply stayed enabled"
applied=$(printf '%s\n' "COUNT=4" "PROFILE01=$profile3" 'PROFILE02=E:\Gone\Old.zpf' "PROFILE03=$profile2" \
  "PROFILE04=$(e2e_winpath "$raid_zpf")" "PROGRAM01=notes.exe" 'PROGRAM02=C:\Old\lost.exe' \
  "PROGRAM03=$(e2e_winpath "$arena_exe")" "PROGRAM04=$(e2e_winpath "$raid_exe")")
e2e_expect_text "the LINKS values after Apply" "$(links_settings)" "$applied"

# ---- Cancel after an Unlink and a link: nothing stored
select_row 1
select_link 0
program_winprobe dlg-command 1173
_no_link() { [[ $(row_count 1170) == 0 ]]; }
e2e_wait_until 20 _no_link || e2e_fail "Unlink before Cancel: $(rows 1170)"
link_file "$raid_exe"
e2e_wait_until 20 _apply_on || e2e_fail "Unlink left Apply disabled"
program_winprobe dlg-command 2
e2e_wait_until 20 _profile_dialog_gone || e2e_fail "Cancel did not close the dialog"
e2e_expect_text "the LINKS values after Cancel" "$(links_settings)" "$applied"

# ---- opening again shows what was applied
profile_dialog_open
expect_links "the first profile's links on reopening"
select_row 1
expect_links "the second profile's links on reopening" "arena.exe	$arena_folder"
select_row 3
expect_links "the loaded profile's links on reopening" "raid.exe	$raid_folder"
e2e_screenshot profile-links-reopened >/dev/null

# ---- a deleted row takes its links along; OK stores that
program_winprobe dlg-command 1011
_three_rows() { [[ $(row_count 1007) == 3 ]]; }
e2e_wait_until 20 _three_rows || e2e_fail "Delete removed nothing: $(rows 1007)"
program_winprobe dlg-command 1
e2e_wait_until 20 _profile_dialog_gone || e2e_fail "OK did not close the dialog"
# (Values past the count stay as they were: the count says what is meant.)
e2e_expect_text "the LINKS values after the loaded row went" "$(links_settings)" \
  "$(printf '%s\n' "COUNT=3" "PROFILE01=$profile3" 'PROFILE02=E:\Gone\Old.zpf' "PROFILE03=$profile2" \
    "PROFILE04=$(e2e_winpath "$raid_zpf")" "PROGRAM01=notes.exe" 'PROGRAM02=C:\Old\lost.exe' \
    "PROGRAM03=$(e2e_winpath "$arena_exe")" "PROGRAM04=$(e2e_winpath "$raid_exe")")"
profile_dialog_open
select_row 1
expect_links "the second profile's links after the delete" "arena.exe	$arena_folder"
select_row 2
expect_links "the third profile's link after the delete" "notes.exe	(any folder)"

# ---- the links list's menu (a right click) makes a full-path link one of
# its file name, for any folder; OK stores it
select_row 1
select_link 0
program_winprobe list-point 1170 0 0
point=$(tr -d '\r' <"$out")
[[ $point =~ ^x=(-?[0-9]+)\ y=(-?[0-9]+)$ ]] || e2e_fail "no point for the arena link: $point"
e2e_focus "$(e2e_window_of "$PROGRAM_PID" '^Gaming keyboard setting$')"
xdotool mousemove --sync "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" click 3 2>>"$E2E_WORK/xdotool.err" ||
  e2e_fail "xdotool could not right-click"
e2e_wait_until 20 _menu_open || e2e_fail "a right click on a link showed no menu"
e2e_screenshot profile-links-any-folder-menu >/dev/null
e2e_key 115  # End
e2e_key 36   # Return
e2e_wait_until 20 _menu_closed || e2e_fail "the link's menu stayed open"
_any_folder() { [[ $(shown_links) == "arena.exe	(any folder)" ]]; }
e2e_wait_until 20 _any_folder || e2e_fail "the link was not made one for any folder: $(rows 1170)"
e2e_wait_until 20 _apply_on || e2e_fail "the change left Apply disabled"
program_winprobe dlg-command 1
e2e_wait_until 20 _profile_dialog_gone || e2e_fail "OK did not close the dialog"
e2e_expect_text "the LINKS values with arena's link for any folder" "$(links_settings | grep -E '^(COUNT|PROGRAM0[1-3]|PROFILE0[1-3])=')" \
  "$(printf '%s\n' "COUNT=3" "PROFILE01=$profile3" 'PROFILE02=E:\Gone\Old.zpf' "PROFILE03=$profile2" \
    "PROGRAM01=notes.exe" 'PROGRAM02=C:\Old\lost.exe' "PROGRAM03=arena.exe")"
program_kill
