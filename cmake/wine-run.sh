#!/usr/bin/env bash
# Runs Windows programs under Wine in a private prefix, so tests never see the
# real home, another build tree's registry or a stray server.
#
#   wine-run.sh --root DIR [--] PROGRAM [ARGS...]   run PROGRAM, pass its exit code on
#   wine-run.sh --root DIR --prepare                 create the prefix if it is not there
#   wine-run.sh --root DIR --start-server            keep a wineserver up until --stop-server
#   wine-run.sh --root DIR --stop-server             end this prefix's server and its programs
#   wine-run.sh --root DIR --env                     print the environment as shell exports
#
# DIR holds prefix/ (WINEPREFIX) and home/ (HOME while Wine runs: Wine links
# the prefix's Documents, Desktop, ... into HOME, so HOME must be scratch).
set -euo pipefail

WINE_BIN=${ZENTARIC_WINE:-/usr/lib/wine/wine64}
WINESERVER_BIN=${ZENTARIC_WINESERVER:-/usr/lib/wine/wineserver}
# Bump when the preparation below changes, so existing prefixes get it too.
PREPARE_VERSION=2

root=
mode=run
while [[ $# -gt 0 ]]; do
  case $1 in
    --root) root=$2; shift 2 ;;
    --prepare) mode=prepare; shift ;;
    --start-server) mode=start; shift ;;
    --stop-server) mode=stop; shift ;;
    --env) mode=env; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
if [[ -z $root ]]; then
  echo "wine-run.sh: --root DIR is required" >&2
  exit 125
fi
# A test in a lane of its own runs in that lane's prefix and display.
source "$(dirname "${BASH_SOURCE[0]}")/lane.sh"
lane_display=$(zentaric_lane_display "$root")
root=$(zentaric_lane_root "$root")
[[ -n $lane_display ]] && export DISPLAY=$lane_display
mkdir -p "$root"
root=$(cd "$root" && pwd)

export WINEPREFIX=$root/prefix
export HOME=$root/home
export XDG_CONFIG_HOME=$HOME/.config
export XDG_DATA_HOME=$HOME/.local/share
export XDG_CACHE_HOME=$HOME/.cache
export WINEARCH=win64
export WINESERVER=$WINESERVER_BIN
export WINEDEBUG=${ZENTARIC_WINEDEBUG:--all}  # e.g. ZENTARIC_WINEDEBUG=+loaddll while looking into something
export WINEDLLOVERRIDES="mscoree,mshtml="

font_link() {
  # Without linking, every Chinese caption, menu item and message box shows as
  # boxes in the dialog faces.
  local face
  for face in "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2" "DejaVu Sans"; do
    "$WINE_BIN" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
      /v "$face" /t REG_MULTI_SZ /d "wqy-microhei.ttc,WenQuanYi Micro Hei" /f >/dev/null 2>&1
  done
  # Chinese pages that name their font outright (the setup's bold titles ask
  # for 宋体 / SimSun, which a Windows machine has and this prefix has not).
  for face in "宋体" "SimSun"; do
    "$WINE_BIN" reg add 'HKCU\Software\Wine\Fonts\Replacements' \
      /v "$face" /d "WenQuanYi Micro Hei" /f >/dev/null 2>&1
  done
}

prepare() {
  local marker=$root/prepared
  [[ -f $marker && $(cat "$marker") == "$PREPARE_VERSION" ]] && return 0
  (
    # Two tests starting at once must not both boot the prefix.
    flock 9
    [[ -f $marker && $(cat "$marker") == "$PREPARE_VERSION" ]] && exit 0
    mkdir -p "$HOME/Documents" "$HOME/Desktop" "$XDG_CONFIG_HOME"
    cat >"$XDG_CONFIG_HOME/user-dirs.dirs" <<EOF
XDG_DOCUMENTS_DIR="$HOME/Documents"
XDG_DESKTOP_DIR="$HOME/Desktop"
EOF
    "$WINE_BIN" wineboot -i </dev/null >/dev/null 2>&1
    font_link </dev/null
    echo "$PREPARE_VERSION" >"$marker"
  ) 9>"$root/prepare.lock"
}

# Everything Wine starts on its own (the server, then services.exe,
# explorer.exe and friends) inherits the output of whoever starts it and lives
# on after the program: under CTest that holds the test's output pipe open for
# as long as the server persists. So the server and the system processes are
# always started here, on /dev/null. Returns 0 when it started a server, and
# fails when one for this prefix is already running.
start_server() {
  "$WINESERVER_BIN" -p"${1:-}" </dev/null >/dev/null 2>&1
}
boot_quietly() {
  "$WINE_BIN" wineboot </dev/null >/dev/null 2>&1
}

case $mode in
  prepare)
    start_server 30 || true
    prepare
    ;;
  start)
    # The server first: a prefix booted by a short-lived server would leave
    # this run without one.
    start_server || true
    prepare
    boot_quietly
    ;;
  stop)
    "$WINESERVER_BIN" -k </dev/null >/dev/null 2>&1 || true
    # Gone, with the registry written, before a caller copies the prefix.
    "$WINESERVER_BIN" -w </dev/null >/dev/null 2>&1 || true
    ;;
  env)
    for v in WINEPREFIX HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME WINEARCH WINESERVER WINEDEBUG WINEDLLOVERRIDES; do
      printf 'export %s=%q\n' "$v" "${!v}"
    done
    printf 'export ZENTARIC_WINE=%q\n' "$WINE_BIN"
    ;;
  run)
    if [[ $# -eq 0 ]]; then
      echo "wine-run.sh: no program given" >&2
      exit 125
    fi
    # Without a --start-server around us, a server of our own that lingers
    # 30 s after the last program keeps a series of runs fast.
    if start_server 30; then
      prepare
      boot_quietly
    else
      prepare
    fi
    exec "$WINE_BIN" "$@"
    ;;
esac
