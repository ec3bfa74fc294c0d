#!/usr/bin/env bash
# The test command: installs what is missing, builds the four trees and runs
# every test layer in one CTest run, so the output ends with its summary.
#
#   build/native  g++ with ASan+UBSan: core, platform and zpf tests
#   build/tsan    g++ with ThreadSanitizer: the action engine's threaded tests
#   build/fuzz    clang++ libFuzzer: the profile parser for a bounded time
#   build/mingw   MinGW-w64: the same core tests and the Win32 adapters, under Wine
#
# Re-runs are incremental. Extra arguments go to ctest (e.g. -L wine, -R Profile).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing
mkdir -p "$ZENTARIC_BUILD"

configure_native
build native
configure_tsan
build tsan
configure_fuzz
build fuzz
configure_mingw
build mingw

# One CTest run over the four trees: one summary line, which CI reads.
cat >"$ZENTARIC_BUILD/CTestTestfile.cmake" <<EOF
# Written by scripts/test.sh: the four build trees as one test run.
subdirs("native")
subdirs("tsan")
subdirs("fuzz")
subdirs("mingw")
add_test(test_names_unique_across_trees "$(command -v cmake)" "-DCMAKE_CTEST_COMMAND=$(command -v ctest)"
         "-DBUILD=$ZENTARIC_BUILD" -P "$ZENTARIC_ROOT/scripts/check_unique_tests.cmake")
EOF

xvfb_pid=
cleanup() {
  # Only what this run started: this prefix's server, then our own X server.
  "${WINE_RUN[@]}" --root "$WINE_ROOT" --stop-server || true
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

# A private X display for Wine: windows must never land on a desktop that
# happens to be set in DISPLAY, and CI has none.
start_xvfb() {
  local fd_file=$ZENTARIC_BUILD/xvfb.display
  rm -f "$fd_file"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fd_file" </dev/null >/dev/null 2>&1 &
  xvfb_pid=$!
  local i
  for ((i = 0; i < 100; i++)); do
    if [[ -s $fd_file ]]; then
      export DISPLAY=":$(tr -d '[:space:]' <"$fd_file")"
      return 0
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "Xvfb did not start" >&2
  return 1
}
start_xvfb
unset XAUTHORITY

say "wine prefix: $WINE_ROOT"
"${WINE_RUN[@]}" --root "$WINE_ROOT" --start-server

say "ctest"
status=0
ctest --test-dir "$ZENTARIC_BUILD" --output-on-failure -j "$ZENTARIC_JOBS" "$@" || status=$?
exit "$status"
