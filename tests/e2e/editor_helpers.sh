# Shared by the editor_*_e2e.sh tests (sourced after lib.sh, hid_helpers.sh
# and program_helpers.sh): the key editor opened from the main window, read
# and driven through winprobe, keys typed into it, and the profile file read
# back with zpf.
#
#   editor_field ID NAME          one field (visible, enabled, checked, count, selection, text...) of
#                                 `winprobe editor-item ID`
#   open_editor BUTTON            the main window's command BUTTON, then wait for the editor
#   editor_closed                 wait until no key editor is open
#   editor_click ID               click the editor's button ID
#   editor_focus                  give the editor's window the X focus (keys typed go to it)
#   tap CODE                      press and release X keycode CODE, each held long enough to be seen
#   editor_rows                   the action list's rows as "key|action|delay" lines in $out
#   apply_in_main                 the main window's Apply, waited for until it is disabled again
#   profile_json [N]              `zpf dump --json` of $ProfileN (default 1) into $E2E_WORK/dump.json
#   json EXPR                     python3 expression over the dump (`d`), printed

editor_field() {
  win editor-item "$1"
  if [[ $2 == text || $2 == selected ]]; then
    # Lines of their own: they may hold spaces.
    sed -n "s/^$2=//p" "$out" | tr -d '\r'
  else
    sed -nE "s/.*(^| )$2=([^ ]*).*/\2/p" "$out" | tr -d '\r'
  fi
}

_editor_open() { run winprobe.exe editor && ((rc == 0)) && grep -q 'visible=1' "$out"; }
_editor_gone() { run winprobe.exe editor; ((rc == 1)); }

open_editor() {
  win command "$1"
  e2e_wait_until 20 _editor_open || e2e_fail "no key editor for button $1"
}

editor_closed() { e2e_wait_until 20 _editor_gone || e2e_fail "the key editor did not close"; }

editor_click() { win editor-click "$1"; }

editor_focus() {
  local wid
  wid=$(e2e_window_of "$PROGRAM_PID" '^Key editor$') || e2e_fail "the key editor has no X window"
  e2e_focus "$wid"
}

# A tap too short for Wine to see both edges can be lost: hold each edge.
tap() {
  e2e_key_down "$1"
  sleep 0.05
  e2e_key_up "$1"
  sleep 0.05
}

editor_rows() {
  win editor-rows 1019
  # Cells are tab-separated; "|" reads better in a failure message.
  tr '\t' '|' <"$out" | tr -d '\r' >"$E2E_WORK/rows.txt"
  out=$E2E_WORK/rows.txt
}

apply_in_main() {
  _main_apply_on() { [[ $(item_field 1006 enabled) == 1 ]]; }
  e2e_wait_until 20 _main_apply_on || e2e_fail "the main window's Apply is not enabled"
  win command 1006
  _main_apply_off() { [[ $(item_field 1006 enabled) == 0 ]]; }
  e2e_wait_until 20 _main_apply_off || e2e_fail "the main window's Apply did not apply"
}

profile_json() {
  local n=${1:-1}
  run zpf.exe dump --json "$(e2e_winpath "$PROFILE_FOLDER/\$Profile$n")"
  ((rc == 0)) || e2e_fail "zpf dump of profile $n failed ($rc): $(cat "$out")"
  tr -d '\r' <"$out" >"$E2E_WORK/dump.json"
}

json() {
  python3 -c 'import json, sys; d = json.load(open(sys.argv[1], encoding="utf-8")); print(eval(sys.argv[2]))' \
    "$E2E_WORK/dump.json" "$1"
}
