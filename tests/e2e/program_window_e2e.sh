#!/usr/bin/env bash
# The main window's own work: the default restore clears only the live
# bank's G-keys and enables Apply, Apply writes the profile file, Flip is a
# setting that swaps F1-F4 for D1-D6, a damaged import changes nothing,
# export then import gives the same bytes. Screenshots of the window, the
# tray menu and the About window are kept for people to look at.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/hid_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/program_helpers.sh"

program_reset
# A remapped to B, G1 a macro in bank A (slot 256), G1 V+ in bank B (slot 265).
program_profile_from_json '{
  "assignments": [
    {"index": 30, "type": 2, "aux": 0, "value": 48},
    {"index": 44, "type": 7, "aux": 0, "value": 7},
    {"index": 256, "type": 4, "aux": 1, "value": 1},
    {"index": 265, "type": 7, "aux": 4865, "value": 6}
  ],
  "macros": [
    {"id": 1, "name": "a", "play_mode": 0, "actions": [
      {"delay": 20, "code": 30, "transition": 0},
      {"delay": 0, "code": 30, "transition": 1}
    ]}
  ]
}'
profile=$PROGRAM_PROFILES/\$Profile1
cp "$profile" "$E2E_WORK/before.zpf"
program_shown

# Pictures as the screen shows them: of the main window, and of its button ID.
window_picture() {
  local id
  id=$(e2e_window_of "$PROGRAM_PID" '^Gaming keyboard setting$')
  import -display "$DISPLAY" -window "$id" "png:$1" 2>>"$E2E_WORK/import.err"
}
button_picture() {
  local x y w h
  read -r x y w h < <(program_item_field "$1" screen | tr ',' ' ')
  import -display "$DISPLAY" -window root -crop "${w}x${h}+${x}+${y}" +repage "png:$2" 2>>"$E2E_WORK/import.err"
}
pixels_differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
# FILE, taken by the command given (its last argument the file) until two
# pictures in a row are the same: what the buttons' own timers change (a
# hover look coming or going) has settled.
settled_picture() {
  local file=$1
  shift
  "$@" "$file.last" || e2e_fail "no picture $(basename "$file")"
  _picture_again() {
    "$@" "$file" || e2e_fail "no picture $(basename "$file")"
    [[ $(pixels_differing "$file.last" "$file") == 0 ]] && return 0
    mv "$file" "$file.last"
    return 1
  }
  e2e_wait_until 20 _picture_again "$@" || e2e_fail "the picture $(basename "$file") did not settle"
  rm -f "$file.last"
}
# Off the window, in the screen's far corner: no button hovered.
pointer_away() { e2e_xdotool mousemove 1279 1023 || e2e_fail "could not move the pointer away"; }

# Assigned keys are checked; Apply starts disabled.
[[ $(program_item_field 1058 checked) == 1 ]] || e2e_fail "A (assigned) is not checked: $(cat "$out")"
[[ $(program_item_field 1075 checked) == 0 ]] || e2e_fail "B (not assigned) is checked: $(cat "$out")"
[[ $(program_item_field 1006 enabled) == 0 ]] || e2e_fail "Apply is enabled at start: $(cat "$out")"

# Bank B, a key hovered: the picture people look at.
hid_send light-key
hid_expect_status 'light: 05 03' "bank B"
_caption_b1() { [[ $(program_item_field 1000 text | tr -d '\r') == B1 ]]; }
e2e_wait_until 20 _caption_b1 || e2e_fail "G1 never showed B1"
# The hover look comes from the button's own hover timer: the picture is
# taken once the button shows another face than with the pointer away.
pointer_away
settled_picture "$E2E_WORK/button-away.png" button_picture 1073
wid=$(e2e_window_of "$PROGRAM_PID" '^Gaming keyboard setting$')
read -r x y w h < <(program_item_field 1073 rect | tr ',' ' ')
e2e_pointer_to "$wid" $((x + w / 2)) $((y + h / 2))
_hover_look() {
  button_picture 1073 "$E2E_WORK/button-hovered.png" &&
    [[ $(pixels_differing "$E2E_WORK/button-away.png" "$E2E_WORK/button-hovered.png") != 0 ]]
}
e2e_wait_until 20 _hover_look || e2e_fail "the hovered button kept the face it has with the pointer away"
e2e_screenshot main-window-bank-b >/dev/null

# The default restore, in bank B, answered Yes.
program_winprobe command 1138
_box() { e2e_run winprobe.exe msgbox && ((rc == 0)); }
e2e_wait_until 20 _box || e2e_fail "the default restore asked nothing"
grep -q 'text=Do you want to restore the default settings?' "$out" || e2e_fail "the question: $(cat "$out")"
program_winprobe answer 6
_apply_on() { [[ $(program_item_field 1006 enabled) == 1 ]]; }
e2e_wait_until 20 _apply_on || e2e_fail "Apply did not become enabled"
[[ $(program_item_field 1058 checked) == 0 ]] || e2e_fail "A is still checked after the restore"
cmp -s "$profile" "$E2E_WORK/before.zpf" || e2e_fail "the restore wrote the file before Apply"

# Apply writes the file: bank B's G1 and the keys are cleared, bank A's G1 stays.
program_winprobe command 1006
_apply_off() { [[ $(program_item_field 1006 enabled) == 0 ]]; }
e2e_wait_until 20 _apply_off || e2e_fail "Apply stayed enabled"
_written() { ! cmp -s "$profile" "$E2E_WORK/before.zpf"; }
e2e_wait_until 20 _written || e2e_fail "Apply did not write the profile"
e2e_run zpf.exe dump --json "$(e2e_winpath "$profile")"
((rc == 0)) || e2e_fail "zpf could not read the applied profile: $(cat "$out")"
grep -q '"index": 256, "type": 4' "$out" || e2e_fail "bank A's G1 was cleared: $(cat "$out")"
! grep -qE '"index": (30|44),' "$out" || e2e_fail "the restore left key records: $(cat "$out")"
# Bank B's G-keys are zeroed whole, their G-key codes too.
for slot in 265 269 273; do
  grep -q "\"index\": $slot, \"type\": 0, \"aux\": 0, \"value\": 0" "$out" || e2e_fail "slot $slot: $(cat "$out")"
done

# Flip: the setting, and which top-row keys the picture offers.
program_winprobe command 1130
_flipped() { [[ $(program_item_field 1010 enabled) == 0 && $(program_item_field 1016 enabled) == 1 ]]; }
e2e_wait_until 20 _flipped || e2e_fail "Flip did not swap F1 for D1"
e2e_run "$E2E_REG_EXE" query 'HKCU\Software\Zentaric_Morvane\Zentaric\PROFILES' /v Flip
((rc == 0)) || e2e_fail "no Flip value"
grep -qE 'Flip +REG_SZ +1' "$out" || e2e_fail "Flip is not \"1\": $(cat "$out")"
program_winprobe command 1131
_unflipped() { [[ $(program_item_field 1010 enabled) == 1 && $(program_item_field 1016 enabled) == 0 ]]; }
e2e_wait_until 20 _unflipped || e2e_fail "Flip did not swap back"

# A file dialog of the program: the name typed, OK pressed.
choose_file() {
  local command=$1 path=$2
  program_winprobe command "$command"
  e2e_wait_until 20 _box || e2e_fail "no file dialog for command $command"
  program_winprobe set-text 0x47c "$(e2e_winpath "$path")"  # the file name box
  program_winprobe answer 1
}

# A damaged file: the message, and nothing changes.
cp "$profile" "$E2E_WORK/applied.zpf"
head -c 20000 /dev/urandom >"$E2E_WORK/damaged.zpf"
choose_file 32776 "$E2E_WORK/damaged.zpf"
# Its header fails first, with the path; then the import gives up.
_header_message() { e2e_run winprobe.exe msgbox && grep -q 'text=文件格式错误，恢复为默认值: ' "$out"; }
e2e_wait_until 20 _header_message || e2e_fail "no header format message: $(cat "$out")"
program_winprobe answer 1
_import_failed() { e2e_run winprobe.exe msgbox && grep -q 'text=File format error, import failed! ' "$out"; }
e2e_wait_until 20 _import_failed || e2e_fail "no import failure message: $(cat "$out")"
program_winprobe answer 1
cmp -s "$profile" "$E2E_WORK/applied.zpf" || e2e_fail "a damaged import changed the profile"

# Export, import, export: the same bytes.
choose_file 32777 "$E2E_WORK/export1.zpf"
e2e_wait_until 20 test -s "$E2E_WORK/export1.zpf" || e2e_fail "export wrote nothing"
choose_file 32776 "$E2E_WORK/export1.zpf"
_no_box() { ! _box; }
e2e_wait_until 20 _no_box || e2e_fail "importing the export asked something: $(cat "$out")"
choose_file 32777 "$E2E_WORK/export2.zpf"
e2e_wait_until 20 test -s "$E2E_WORK/export2.zpf" || e2e_fail "the second export wrote nothing"
cmp "$E2E_WORK/export1.zpf" "$E2E_WORK/export2.zpf" || e2e_fail "export, import, export changed the bytes"

# Sent to the tray, the window gives its pictures back; opened again, it
# draws them again and looks as it did.
private_kib() { awk '/^Private_(Clean|Dirty):/ {s += $2} END {print s + 0}' "/proc/$PROGRAM_PID/smaps_rollup"; }
# The window with no button hovered, once a hover look has left on the
# button's own timer and the window is drawn whole.
window_shot() {
  mkdir -p "$E2E_ARTEFACTS"
  pointer_away
  settled_picture "$E2E_ARTEFACTS/$1.png" window_picture
}
window_shot main-window-before-tray
shown_kib=$(private_kib)
program_winprobe command 32779
_hidden() { [[ $(program_main_field visible) == 0 ]]; }
e2e_wait_until 20 _hidden || e2e_fail "Close did not hide the window"
_gave_back() { (($(private_kib) < shown_kib - 10240)); }
e2e_wait_until 20 _gave_back || e2e_fail "hidden, the window kept its pictures: $(private_kib) KiB, $shown_kib KiB shown"
e2e_log "private memory: $shown_kib KiB shown, $(private_kib) KiB in the tray"
program_winprobe command 32771
e2e_wait_until 20 program_window_shown || e2e_fail "Open did not show the window again"
window_shot main-window-after-tray
differing=$(compare -metric AE "$E2E_ARTEFACTS/main-window-before-tray.png" "$E2E_ARTEFACTS/main-window-after-tray.png" null: 2>&1) || true
[[ $differing == 0 ]] || e2e_fail "opened again, the window looks different: $differing pixels differ"

# The tray menu and the About window, for people to look at.
program_winprobe tray rbuttonup
_menu_open() { e2e_run winprobe.exe menu && ((rc == 0)); }
e2e_wait_until 20 _menu_open || e2e_fail "no tray menu"
e2e_screenshot tray-menu >/dev/null
program_winprobe close-menu
program_winprobe command 32773
_about() { e2e_run winprobe.exe windows && grep -q 'title=About' "$out"; }
e2e_wait_until 20 _about || e2e_fail "no About window"
e2e_screenshot about-window >/dev/null
program_winprobe command 32773
e2e_run winprobe.exe windows
(($(grep -c 'title=About' "$out") == 1)) || e2e_fail "a second About window: $(cat "$out")"

# Enter and Esc close the About window, which lives beside the main window.
_no_about() { e2e_run winprobe.exe windows && ! grep -qE $'title=About\r?$' "$out"; }
e2e_focus "$(e2e_window_of "$PROGRAM_PID" '^About$')"
e2e_key 36  # Return
e2e_wait_until 20 _no_about || e2e_fail "Enter did not close the About window"
# The system menu (Alt+Space) offers "&About...", and Esc closes what it opens.
e2e_focus "$(e2e_window_of "$PROGRAM_PID" '^Gaming keyboard setting$')"
e2e_key_down 64
e2e_key 65  # Alt+Space
e2e_key_up 64
e2e_wait_until 20 _menu_open || e2e_fail "Alt+Space opened no system menu"
e2e_screenshot system-menu >/dev/null
# Its last item: Wine adds "About Wine" above it, with the same mnemonic.
e2e_key 111 36  # Up (from the first item round to the last), Return
_our_about() { e2e_run winprobe.exe windows && grep -qE $'title=About\r?$' "$out"; }
e2e_wait_until 20 _our_about || e2e_fail "the system menu's About... opened no About window"
e2e_focus "$(e2e_window_of "$PROGRAM_PID" '^About$')"
e2e_key Escape  # keycode 9: xdotool takes a lone digit for its key
e2e_wait_until 20 _no_about || e2e_fail "Esc did not close the About window"

program_kill
