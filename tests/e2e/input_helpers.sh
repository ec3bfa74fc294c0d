# The virtual-input and utility libraries called as the program calls them.
# Sourced by the input_*_e2e.sh tests and by those that inject keys through
# QbxHid.dll (see lib.sh for $rc and $out).
#
#   input_probe CALL...   inputprobe.exe CALL... (see README.md), which must succeed: $rc, $out

[[ -n ${_input_helpers_sourced:-} ]] && return 0
_input_helpers_sourced=1
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

input_probe() {
  e2e_run inputprobe.exe "$@"
  ((rc == 0)) || e2e_fail "inputprobe $* failed"
}
