#!/usr/bin/env bash
# The main job: installs what is missing, builds the Windows programs (and
# the setup file and portable archive a Windows user downloads) and runs
# Zentaric.exe under Wine with the stand-ins and the simulated keyboard, in a
# Wine prefix and home of its own (never your Documents or registry).
#
# With DISPLAY set, the program opens its window there and runs until you end
# it from its tray menu (Exit); kbsim, the simulated keyboard, serves it
# meanwhile (`bash cmake/wine-run.sh --root build/mingw/wine -- build/mingw/bin/kbsim.exe press G1`
# presses G1). Without DISPLAY it runs a short demonstration on a private X
# server and ends by itself: a profile made with zpf, G1 pressed in kbsim and
# a remapped key typed, what reached a receiving window, a screenshot of the
# main window, and the program ended with "/Kill".
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing
mkdir -p "$ZENTARIC_BUILD"
configure_mingw
# The program folder as it ships (program, stand-in libraries, skin, help,
# driver scripts), the setup file and the portable archive made of it, and
# the tools the demonstration drives it with.
build mingw --target Zentaric Velmarch drvsetup Parvex QbxHid Tollic KbFilter filter_install_files zentaric_skin \
  zentaric_help zentaric_installer kbsim keylog winprobe procprobe zpf
for artefact in "$ZENTARIC_BUILD"/mingw/package/Zentaric-*-{setup.exe,win64.zip}; do
  say "for Windows users: $artefact"
done

export ZENTARIC_BIN=$ZENTARIC_BUILD/mingw/bin
export WINE_ROOT=$ZENTARIC_BUILD/mingw/wine
export ZENTARIC_E2E_WORK=$ZENTARIC_BUILD/demo
export ZENTARIC_E2E_ARTEFACTS=$ZENTARIC_BUILD/demo/artefacts
interactive=0
[[ -n ${DISPLAY:-} ]] && interactive=1
rm -rf "$ZENTARIC_E2E_WORK"
mkdir -p "$ZENTARIC_E2E_WORK"
exec bash "$ZENTARIC_ROOT/scripts/show_program.sh" "$interactive"
