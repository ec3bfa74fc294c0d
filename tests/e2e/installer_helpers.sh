# Shared by the installer_*_e2e.sh tests (sourced after lib.sh,
# hid_helpers.sh and program_helpers.sh): the setup file the MinGW tree
# built, the program folder it was made from, and what an installation
# leaves in the prefix, read through installprobe.exe.
#
#   VERSION, SETUP, PROGRAM_FOLDER   the project's version, the setup file, the staged program folder
#   probe ARGS...                    installprobe ARGS: $rc and $out as `run` sets them (see installprobe.cpp)
#   probe_line ARGS...               its first output line (fails the test when it fails)
#   unix_path 'C:\...'               where a path of drive C lies in the prefix
#   installation_gone                no Zentaric registered: no uninstall entry, Run value or shortcut
#   no_installation DIR              make it so, whatever an earlier run left (DIR: the folder used),
#                                    and end a Zentaric that the prefix's boot started from its Run value
#   program_runs                     the program's single-instance mutex exists
#   clear_up_at_exit                 however the test ends, the Run value is removed and a program the
#                                    setup started is ended

# Chinese folder names go through Wine's command lines and file names as
# UTF-8 only under a UTF-8 locale.
export LC_ALL=C.UTF-8

PACKAGE_DIR=${ZENTARIC_PACKAGE_DIR:-$(dirname "$ZENTARIC_BIN")/package}
VERSION=$(sed -nE 's/^project\(Zentaric VERSION ([0-9]+\.[0-9]+\.[0-9]+)[ )].*/\1/p' "$ZENTARIC_SOURCE_DIR/CMakeLists.txt")
[[ -n $VERSION ]] || e2e_fail "no version in the project's CMakeLists.txt"
SETUP=$PACKAGE_DIR/Zentaric-$VERSION-setup.exe
PROGRAM_FOLDER=$PACKAGE_DIR/Zentaric
[[ -f $SETUP && -f $PROGRAM_FOLDER/Zentaric.exe ]] || e2e_fail "no $SETUP or program folder: build the target zentaric_installer"
DRIVE_C=$WINE_ROOT/prefix/drive_c
UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zentaric'
RUN_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'
REG_EXE=$DRIVE_C/windows/system32/reg.exe

probe() { run installprobe.exe "$@"; }
probe_line() {
  probe "$@"
  ((rc == 0)) || e2e_fail "installprobe $* exited with $rc: $(cat "$out")"
  head -n 1 "$out"
}

unix_path() {
  local path=${1#[Cc]:\\}
  echo "$DRIVE_C/${path//\\//}"
}

program_runs() {
  run procprobe.exe mutex Zentaric_Mutex
  ((rc == 0)) || e2e_fail "procprobe mutex exited with $rc"
  grep -qx 'mutex=present' "$out"
}

installation_gone() {
  probe reg "$UNINSTALL_KEY"
  ((rc == 1)) || return 1
  probe reg "$RUN_KEY" Zentaric
  ((rc == 1)) || return 1
  probe start-menu Zentaric
  ((rc == 1)) || return 1
}

no_installation() {
  local dir=$1
  e2e_run "$REG_EXE" delete "$UNINSTALL_KEY" /f || true
  e2e_run "$REG_EXE" delete "$RUN_KEY" /v Zentaric /f || true
  # The prefix's boot starts what the Run key names: a value left behind
  # has started the installed Zentaric already.
  _end_any_program
  ! program_runs || e2e_fail "a Zentaric from an earlier run does not end"
  probe start-menu Zentaric
  if ((rc == 0)); then
    rm -f "$(unix_path "$(sed -n 's/^path=//p' "$out")")"
  fi
  rm -rf "$(unix_path "$dir")"
  installation_gone || e2e_fail "an earlier installation could not be cleared away"
}

# The setup and the uninstaller start and end Zentaric themselves, so lib.sh
# does not know that process. Should the test stop half-way, it is ended
# with "/Kill" at the end (after lib.sh has stopped the programs it knows),
# and the Run value goes: wineboot starts what it names whenever the prefix
# boots, which would put a Zentaric under the next tests.
_program_left() { run procprobe.exe mutex Zentaric_Mutex && ((rc == 0)) && grep -qx mutex=present "$out"; }
_program_ended_now() { ! _program_left; }
# Nothing in here may fail the test: it runs as the script ends.
_end_any_program() {
  local attempt
  for ((attempt = 0; attempt < 4; attempt++)); do
    _program_left || return 0
    # One that is still starting has no window yet to take "/Kill".
    run winprobe.exe wait-main 20
    e2e_run Zentaric.exe /Kill || true
    e2e_wait_until 15 _program_ended_now && return 0
  done
  return 0
}
_clear_after_test() {
  e2e_run "$REG_EXE" delete "$RUN_KEY" /v Zentaric /f || true
  _end_any_program
}
clear_up_at_exit() { e2e_on_exit _clear_after_test; }
