# The setup file the MinGW tree built, the program folder it was made from,
# and what an installation leaves in the prefix, read through
# installprobe.exe. Sourced by the installer_*_e2e.sh tests (see lib.sh for
# $rc and $out).
#
#   INSTALLER_VERSION, INSTALLER_SETUP, INSTALLER_PROGRAM_FOLDER
#                                    the project's version, the setup file, the staged program folder
#   INSTALLER_PACKAGE_DIR            the folder of the setup file and the portable archive
#   INSTALLER_UNINSTALL_KEY, INSTALLER_RUN_KEY   the registry keys an installation writes
#   installer_probe ARGS...          installprobe ARGS: $rc, $out (see installprobe.cpp)
#   installer_probe_line ARGS...     its first output line (fails the test when it fails)
#   installer_unix_path 'C:\...'     where a path of drive C lies in the prefix
#   installer_installation_gone      predicate: no Zentaric registered: no uninstall entry, Run value
#                                    or shortcut
#   installer_no_installation DIR    make it so, whatever an earlier run left (DIR: the folder used),
#                                    and end a Zentaric that the prefix's boot started from its Run value
#   installer_clear_up_at_exit       however the test ends, the Run value is removed and a program the
#                                    setup started is ended

[[ -n ${_installer_helpers_sourced:-} ]] && return 0
_installer_helpers_sourced=1
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/program_helpers.sh"

# Chinese folder names go through Wine's command lines and file names as
# UTF-8 only under a UTF-8 locale.
export LC_ALL=C.UTF-8

INSTALLER_PACKAGE_DIR=${ZENTARIC_PACKAGE_DIR:-$(dirname "$ZENTARIC_BIN")/package}
INSTALLER_VERSION=$(sed -nE 's/^project\(Zentaric VERSION ([0-9]+\.[0-9]+\.[0-9]+)[ )].*/\1/p' "$ZENTARIC_SOURCE_DIR/CMakeLists.txt")
[[ -n $INSTALLER_VERSION ]] || e2e_fail "no version in the project's CMakeLists.txt"
INSTALLER_SETUP=$INSTALLER_PACKAGE_DIR/Zentaric-$INSTALLER_VERSION-setup.exe
INSTALLER_PROGRAM_FOLDER=$INSTALLER_PACKAGE_DIR/Zentaric
[[ -f $INSTALLER_SETUP && -f $INSTALLER_PROGRAM_FOLDER/Zentaric.exe ]] ||
  e2e_fail "no $INSTALLER_SETUP or program folder: build the target zentaric_installer"
INSTALLER_UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zentaric'
INSTALLER_RUN_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'

installer_probe() { e2e_run installprobe.exe "$@"; }
installer_probe_line() {
  installer_probe "$@"
  ((rc == 0)) || e2e_fail "installprobe $* exited with $rc: $(cat "$out")"
  head -n 1 "$out"
}

installer_unix_path() {
  local path=${1#[Cc]:\\}
  echo "$E2E_DRIVE_C/${path//\\//}"
}

installer_installation_gone() {
  installer_probe reg "$INSTALLER_UNINSTALL_KEY"
  ((rc == 1)) || return 1
  installer_probe reg "$INSTALLER_RUN_KEY" Zentaric
  ((rc == 1)) || return 1
  installer_probe start-menu Zentaric
  ((rc == 1)) || return 1
}

installer_no_installation() {
  local dir=$1
  e2e_run "$E2E_REG_EXE" delete "$INSTALLER_UNINSTALL_KEY" /f
  e2e_run "$E2E_REG_EXE" delete "$INSTALLER_RUN_KEY" /v Zentaric /f
  # The prefix's boot starts what the Run key names: a value left behind
  # has started the installed Zentaric already.
  _installer_end_any_program
  ! program_runs || e2e_fail "a Zentaric from an earlier run does not end"
  installer_probe start-menu Zentaric
  if ((rc == 0)); then
    rm -f "$(installer_unix_path "$(sed -n 's/^path=//p' "$out")")"
  fi
  rm -rf "$(installer_unix_path "$dir")"
  installer_installation_gone || e2e_fail "an earlier installation could not be cleared away"
}

# The setup and the uninstaller start and end Zentaric themselves, so lib.sh
# does not know that process. Should the test stop half-way, it is ended
# with "/Kill" at the end (after lib.sh has stopped the programs it knows),
# and the Run value goes: wineboot starts what it names whenever the prefix
# boots, which would put a Zentaric under the next tests.
_installer_program_left() { e2e_run procprobe.exe mutex Zentaric_Mutex && ((rc == 0)) && grep -qx mutex=present "$out"; }
_installer_program_ended_now() { ! _installer_program_left; }
# Nothing in here may fail the test: it runs as the script ends.
_installer_end_any_program() {
  local attempt
  for ((attempt = 0; attempt < 4; attempt++)); do
    _installer_program_left || return 0
    # One that is still starting has no window yet to take "/Kill".
    e2e_run winprobe.exe wait-main 20
    e2e_run Zentaric.exe /Kill
    e2e_wait_until 15 _installer_program_ended_now && return 0
  done
  return 0
}
_installer_clear_after_test() {
  e2e_run "$E2E_REG_EXE" delete "$INSTALLER_RUN_KEY" /v Zentaric /f
  _installer_end_any_program
}
installer_clear_up_at_exit() { e2e_on_exit _installer_clear_after_test; }
