# The profile dialog opened from the main window, read and driven through
# winprobe. Sourced by the tests of the dialog (see lib.sh for $rc and $out).
#
#   profile_dialog_open            the profile button's command, then wait for the dialog
#   _profile_dialog_shown          whether it is open (its list answers); _profile_dialog_gone its opposite
#   profile_dialog_choose CMD PATH its button CMD's file dialog given PATH and answered OK
#   profile_dialog_apply_enabled   1 or 0: its Apply button's state

[[ -n ${_profile_dialog_helpers_sourced:-} ]] && return 0
_profile_dialog_helpers_sourced=1
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/program_helpers.sh"

_profile_dialog_shown() { e2e_run winprobe.exe list 1007 && ((rc == 0)); }
_profile_dialog_gone() { ! _profile_dialog_shown; }
profile_dialog_open() {
  program_winprobe command 1005
  e2e_wait_until 20 _profile_dialog_shown || e2e_fail "the profile button opened no dialog"
}

# The file dialog over the profile dialog (its name box is 0x47c); what it
# showed is kept in $E2E_WORK/file-dialog-CMD.txt.
_profile_file_dialog() { e2e_run winprobe.exe controls && grep -q '^id=0x47c ' "$out"; }
profile_dialog_choose() {
  local command=$1 path=$2
  program_winprobe dlg-command "$command"
  e2e_wait_until 20 _profile_file_dialog || e2e_fail "no file dialog for command $command"
  cp "$out" "$E2E_WORK/file-dialog-$command.txt"
  program_winprobe set-text 0x47c "$(e2e_winpath "$path")"
  program_winprobe answer 1
}

profile_dialog_apply_enabled() {
  program_winprobe dlg-item 1012
  sed -nE 's/.*(^| )enabled=([^ ]*).*/\2/p' "$out"
}
