# Lanes: CTest hands each test that runs Windows programs one lane (the
# resource group "lanes", see scripts/test.sh), and every lane has a Wine
# prefix, a server and an X display of its own. Two lanes then share nothing
# but the processor: not the focus, not the keyboard, not the named objects
# and pipes of a server, not the per-machine registry. Lane 0 is the tree's
# own prefix root; lane N is that root with "-laneN" added, and its display
# number is in the lane root's file `display`.
#
# Sourced by cmake/wine-run.sh and tests/e2e/lib.sh:
#   zentaric_lane              the lane CTest gave this test (0 without one)
#   zentaric_lane_root ROOT    ROOT for the lane (unchanged for lane 0 and a lane root)
#   zentaric_lane_display ROOT the lane's X display (":N"), empty for lane 0

zentaric_lane() {
  if [[ ${CTEST_RESOURCE_GROUP_0:-} == lanes && ${CTEST_RESOURCE_GROUP_0_LANES:-} =~ ^id:([0-9]+), ]]; then
    echo "${BASH_REMATCH[1]}"
  else
    echo 0
  fi
}

zentaric_lane_root() {
  local root=$1 lane
  lane=$(zentaric_lane)
  if [[ $lane == 0 || $root == *-lane"$lane" ]]; then
    echo "$root"
  else
    echo "$root-lane$lane"
  fi
}

zentaric_lane_display() {
  local root lane
  lane=$(zentaric_lane)
  [[ $lane == 0 ]] && return 0
  root=$(zentaric_lane_root "$1")
  [[ -s $root/display ]] && echo ":$(tr -d '[:space:]' <"$root/display")"
  return 0
}
