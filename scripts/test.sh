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

# Lanes (cmake/lane.sh): every test that runs Windows programs takes one;
# each lane is a prefix, a server and an X display of its own, so end-to-end
# tests run side by side, and the native, TSan and fuzz tests beside them.
LANES=${ZENTARIC_E2E_LANES:-3}
[[ $LANES =~ ^[1-9][0-9]*$ ]] || { echo "ZENTARIC_E2E_LANES must be a number of lanes (1 or more)" >&2; exit 2; }
lane_root() { if (($1 == 0)); then echo "$WINE_ROOT"; else echo "$WINE_ROOT-lane$1"; fi; }

x_pids=()
cleanup() {
  # Only what this run started: the lanes' servers, then our X servers and
  # their wm_state.
  local lane pid
  for ((lane = 0; lane < LANES; lane++)); do
    "${WINE_RUN[@]}" --root "$(lane_root "$lane")" --stop-server || true
  done
  for pid in "${x_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
trap cleanup EXIT

# A private X display per lane: windows must never land on a desktop that
# happens to be set in DISPLAY, and CI has none. Sets xvfb_display to its
# number (not printed: in a $(...) subshell the pid would be lost to the
# clean-up).
start_xvfb() {
  local fd_file=$1 pid i
  rm -f "$fd_file"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fd_file" </dev/null >/dev/null 2>&1 &
  pid=$!
  x_pids+=("$pid")
  for ((i = 0; i < 100; i++)); do
    if [[ -s $fd_file ]]; then
      xvfb_display=$(tr -d '[:space:]' <"$fd_file")
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "Xvfb did not start" >&2
  return 1
}

# The other lanes' prefixes are copies of lane 0's, booted once: made when
# missing or older than lane 0's preparation. The server is down meanwhile,
# so the registry on disk is whole; links into lane 0's folder (the user's
# Documents and Desktop) are pointed at the copy's own.
copy_lane() {
  local from=$WINE_ROOT to=$1 link target
  rm -rf "$to"
  cp -a "$from" "$to"
  rm -f "$to/display"
  while IFS= read -r -d '' link; do
    target=$(readlink "$link")
    [[ $target == "$from"/* ]] && ln -sfn "$to${target#"$from"}" "$link"
  done < <(find "$to" -type l -print0)
  touch "$to/copied"
}

wm_state=$(build_wm_state)
start_wm_state() {
  local display=$1 out=$ZENTARIC_BUILD/wm_state-$1.out i
  DISPLAY=":$display" "$wm_state" >"$out" 2>&1 </dev/null &
  x_pids+=("$!")
  for ((i = 0; i < 100; i++)); do
    grep -qx ready "$out" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "wm_state did not start on :$display" >&2
  return 1
}

say "wine prefix: $WINE_ROOT ($LANES lane(s))"
unset XAUTHORITY
"${WINE_RUN[@]}" --root "$WINE_ROOT" --prepare
if ((LANES > 1)); then
  "${WINE_RUN[@]}" --root "$WINE_ROOT" --stop-server
  for ((lane = 1; lane < LANES; lane++)); do
    root=$(lane_root "$lane")
    if [[ ! -f $root/copied || $WINE_ROOT/prepared -nt $root/copied ]]; then
      say "lane $lane: a copy of the prefix"
      copy_lane "$root"
    fi
  done
fi
lanes_file=$ZENTARIC_BUILD/lanes.json
{
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"lanes": ['
  for ((lane = 0; lane < LANES; lane++)); do
    printf '%s{"id": "%d", "slots": 1}' "$([[ $lane == 0 ]] || echo ', ')" "$lane"
  done
  printf ']}]}\n'
} >"$lanes_file"
for ((lane = 0; lane < LANES; lane++)); do
  root=$(lane_root "$lane")
  start_xvfb "$ZENTARIC_BUILD/xvfb-lane$lane.display"
  display=$xvfb_display
  start_wm_state "$display"
  echo "$display" >"$root/display"
  # Lane 0 is also the display of everything that takes no lane.
  ((lane == 0)) && export DISPLAY=":$display"
  DISPLAY=":$display" "${WINE_RUN[@]}" --root "$root" --start-server
done

say "ctest"
status=0
# A lane's tests mostly wait on Wine; the other layers' tests fill the cores.
ctest --test-dir "$ZENTARIC_BUILD" --output-on-failure -j "$((ZENTARIC_JOBS + LANES))" \
  --resource-spec-file "$lanes_file" "$@" || status=$?
exit "$status"
