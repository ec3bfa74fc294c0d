#!/usr/bin/env bash
# The main job for now: installs what is missing, builds the native and the
# Windows trees, and shows the zpf profile tool at work on the sample profile,
# once as the Linux program and once as zpf.exe under Wine.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing
mkdir -p "$ZENTARIC_BUILD"
configure_native
build native
configure_mingw
build mingw

sample=$ZENTARIC_ROOT/tools/zpf/samples/rich.json
demo=$ZENTARIC_BUILD/demo

trap '"${WINE_RUN[@]}" --root "$WINE_ROOT" --stop-server' EXIT
"${WINE_RUN[@]}" --root "$WINE_ROOT" --start-server

# Runs each zpf command inside its own folder, with names relative to it, so
# the Windows program never has to make sense of a Linux path.
show() {
  local label=$1; shift
  printf '\n[%s] $ zpf %s\n' "$label" "$*"
  "${zpf[@]}" "$@"
}

tour() {
  local label=$1
  show "$label" new new.zpf
  show "$label" check new.zpf
  show "$label" build rich.json rich.zpf
  show "$label" check rich.zpf
  show "$label" dump rich.zpf
  show "$label" dump --json rich.zpf
}

rm -rf "$demo"
mkdir -p "$demo/linux" "$demo/windows"
cp "$sample" "$demo/linux/rich.json"
cp "$sample" "$demo/windows/rich.json"

say "zpf (Linux): $ZENTARIC_BUILD/native/bin/zpf"
zpf=("$ZENTARIC_BUILD/native/bin/zpf")
(cd "$demo/linux" && tour linux)

say "zpf.exe (Windows, under Wine): $ZENTARIC_BUILD/mingw/bin/zpf.exe"
zpf=("${WINE_RUN[@]}" --root "$WINE_ROOT" -- "$ZENTARIC_BUILD/mingw/bin/zpf.exe")
(cd "$demo/windows" && tour windows)

# Both programs write the same file format: the same sample gives the same bytes.
if cmp -s "$demo/linux/rich.zpf" "$demo/windows/rich.zpf" && cmp -s "$demo/linux/new.zpf" "$demo/windows/new.zpf"; then
  say "the Linux and the Windows zpf wrote identical files ($(stat -c %s "$demo/linux/rich.zpf") and $(stat -c %s "$demo/linux/new.zpf") bytes)"
else
  say "the Linux and the Windows zpf wrote different files" >&2
  exit 1
fi
