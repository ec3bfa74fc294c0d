# The key editor opened from the main window, read and driven through
# winprobe. Sourced by the editor_*_e2e.sh tests (see lib.sh for $rc and
# $out); keys are typed into it with e2e_tap once editor_focus gave it the X
# focus, and the profile file is read back with program_profile_json.
#
#   editor_field ID NAME          one field (visible, enabled, checked, count, selection, text...) of
#                                 `winprobe editor-item ID`
#   editor_open BUTTON            the main window's command BUTTON, then wait for the editor
#   editor_closed                 wait until no key editor is open
#   editor_click ID               click the editor's button ID
#   editor_focus                  give the editor's window the X focus (keys typed go to it)
#   editor_rows                   the action list's rows as "key|action|delay" lines in $out

[[ -n ${_editor_helpers_sourced:-} ]] && return 0
_editor_helpers_sourced=1
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/program_helpers.sh"

editor_field() {
  program_winprobe editor-item "$1"
  if [[ $2 == text || $2 == selected ]]; then
    # Lines of their own: they may hold spaces.
    sed -n "s/^$2=//p" "$out" | tr -d '\r'
  else
    sed -nE "s/.*(^| )$2=([^ ]*).*/\2/p" "$out" | tr -d '\r'
  fi
}

_editor_open() { e2e_run winprobe.exe editor && ((rc == 0)) && grep -q 'visible=1' "$out"; }
_editor_gone() { e2e_run winprobe.exe editor; ((rc == 1)); }

editor_open() {
  program_winprobe command "$1"
  e2e_wait_until 20 _editor_open || e2e_fail "no key editor for button $1"
}

editor_closed() { e2e_wait_until 20 _editor_gone || e2e_fail "the key editor did not close"; }

editor_click() { program_winprobe editor-click "$1"; }

editor_focus() {
  local wid
  wid=$(e2e_window_of "$PROGRAM_PID" '^Key editor$') || e2e_fail "the key editor has no X window"
  e2e_focus "$wid"
}

editor_rows() {
  program_winprobe editor-rows 1019
  # Cells are tab-separated; "|" reads better in a failure message.
  tr '\t' '|' <"$out" | tr -d '\r' >"$E2E_WORK/rows.txt"
  out=$E2E_WORK/rows.txt
}
