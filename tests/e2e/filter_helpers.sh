# The user-mode filter driven as the program drives it: filterprobe with a
# command file, and what keylog and the probe saw since a mark. Sourced by the
# filter_*_e2e.sh tests; the marks read the log of the keylog that
# e2e_keylog_start started last ($E2E_KEYLOG_FILE).
#
#   filter_probe_start [ARGS...]   start `filterprobe run` with ARGS, wait until ready; its log
#                                  is $FILTER_PROBE_LOG, its pid $FILTER_PROBE_PID
#   filter_probe COMMAND...        one probe command, waited for; fails the test if refused
#   filter_mark                    remember where both logs end
#   filter_keylog_since_mark       keylog's lines since the mark, as they are
#   filter_keys_since_mark         keylog's key messages since the mark: "down 0x41 0x1e ext=0"
#   filter_events_since_mark       the probe's key events since the mark, sorted: "0 press"
#   filter_press_with_sentinel CODE...  press the X keycodes, then Z; wait until Z's release
#                                  reached keylog and every key event is in the probe's log
#
#   FILTER_SENTINEL_KEYS, FILTER_SENTINEL_EVENTS   what the sentinel key brings to each log

[[ -n ${_filter_helpers_sourced:-} ]] && return 0
_filter_helpers_sourced=1
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

FILTER_SENTINEL_KEYCODE=52  # Z: never assigned by these tests, so it passes and signals 25 / 140
FILTER_SENTINEL_KEYS=$'down 0x5a 0x2c ext=0\nup 0x5a 0x2c ext=0'
FILTER_SENTINEL_EVENTS=$'140 release\n25 press'

filter_probe_start() {
  FILTER_PROBE_LOG=$E2E_WORK/probe.log
  _filter_probe_commands=$E2E_WORK/probe.commands
  : >"$_filter_probe_commands"
  e2e_show_on_fail "$FILTER_PROBE_LOG"
  e2e_start filterprobe.exe run --log "$(e2e_winpath "$FILTER_PROBE_LOG")" \
    --commands "$(e2e_winpath "$_filter_probe_commands")" "$@"
  FILTER_PROBE_PID=$pid
  e2e_wait_line 60 "$FILTER_PROBE_LOG" '^[0-9]+ (ready|error .*)$' || e2e_fail "filterprobe did not start"
  grep -qE '^[0-9]+ ready$' "$FILTER_PROBE_LOG" || e2e_fail "filterprobe could not start"
}

_filter_probe_acks() { grep -cE '^[0-9]+ (done|error) ' "$FILTER_PROBE_LOG" || true; }

filter_probe() {
  local before
  before=$(_filter_probe_acks)
  echo "$*" >>"$_filter_probe_commands"
  _filter_probe_acked() { (($(_filter_probe_acks) > before)); }
  e2e_wait_until 30 _filter_probe_acked || e2e_fail "filterprobe did not answer: $*"
  grep -E '^[0-9]+ (done|error) ' "$FILTER_PROBE_LOG" | tail -n 1 | grep -qE "^[0-9]+ done $*\$" ||
    e2e_fail "filterprobe refused: $*"
}

filter_mark() {
  _filter_keylog_mark=$(wc -l <"$E2E_KEYLOG_FILE")
  _filter_probe_mark=$(wc -l <"$FILTER_PROBE_LOG")
}

filter_keylog_since_mark() { tail -n +$((_filter_keylog_mark + 1)) "$E2E_KEYLOG_FILE"; }

filter_keys_since_mark() {
  filter_keylog_since_mark |
    sed -nE 's/^[0-9]+ WM_(SYS)?KEY(DOWN|UP) vk=(0x[0-9a-f]+) scan=(0x[0-9a-f]+) ext=([01]) .*/\L\2\E \3 \4 ext=\5/p'
}

filter_events_since_mark() {
  tail -n +$((_filter_probe_mark + 1)) "$FILTER_PROBE_LOG" | sed -nE 's/^[0-9]+ key ([0-9]+ (press|release))$/\1/p' | sort
}

# Everything pressed before the sentinel has reached keylog (and gone through
# the filter's hook) once the sentinel's release has; the probe's sync then
# makes sure every key event signalled so far is in its log.
filter_press_with_sentinel() {
  local code
  for code in "$@" "$FILTER_SENTINEL_KEYCODE"; do e2e_key "$code"; done
  _filter_sentinel_up() { filter_keys_since_mark | grep -qx 'up 0x5a 0x2c ext=0'; }
  e2e_wait_until 30 _filter_sentinel_up || e2e_fail "keylog did not get the sentinel key"
  filter_probe sync
}
