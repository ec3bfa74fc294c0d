# Shared by the filter_*_e2e.sh tests (sourced after lib.sh): filterprobe
# with a command file, and what keylog and the probe saw since a mark.
#
#   filter_probe_start [ARGS...]   start `filterprobe run` with ARGS, wait until ready
#   probe COMMAND...               one probe command, waited for; fails the test if refused
#   mark                           remember where both logs end
#   keys_since_mark                keylog's key messages since the mark: "down 0x41 0x1e ext=0"
#   events_since_mark              the probe's key events since the mark, sorted: "0 press"
#   press_with_sentinel CODE...    press the X keycodes, then Z; wait until Z's release
#                                  reached keylog and every key event is in the probe's log
#   expect NAME ACTUAL EXPECTED    compare two texts, fail with both shown

SENTINEL_KEYCODE=52  # Z: never assigned by these tests, so it passes and signals 25 / 140
SENTINEL_KEYS=$'down 0x5a 0x2c ext=0\nup 0x5a 0x2c ext=0'
SENTINEL_EVENTS=$'140 release\n25 press'

filter_probe_start() {
  PROBE_LOG=$E2E_WORK/probe.log
  PROBE_COMMANDS=$E2E_WORK/probe.commands
  : >"$PROBE_COMMANDS"
  e2e_show_on_fail "$PROBE_LOG"
  e2e_start filterprobe.exe run --log "$(e2e_winpath "$PROBE_LOG")" --commands "$(e2e_winpath "$PROBE_COMMANDS")" "$@"
  PROBE_PID=$E2E_LAST_PID
  e2e_wait_line 60 "$PROBE_LOG" '^[0-9]+ (ready|error .*)$' || e2e_fail "filterprobe did not start"
  grep -qE '^[0-9]+ ready$' "$PROBE_LOG" || e2e_fail "filterprobe could not start"
}

_probe_acks() { grep -cE '^[0-9]+ (done|error) ' "$PROBE_LOG" || true; }

probe() {
  local before
  before=$(_probe_acks)
  echo "$*" >>"$PROBE_COMMANDS"
  _probe_acked() { (($(_probe_acks) > before)); }
  e2e_wait_until 30 _probe_acked || e2e_fail "filterprobe did not answer: $*"
  grep -E '^[0-9]+ (done|error) ' "$PROBE_LOG" | tail -n 1 | grep -qE "^[0-9]+ done $*\$" ||
    e2e_fail "filterprobe refused: $*"
}

mark() {
  KEYLOG_MARK=$(wc -l <"$KEYLOG")
  PROBE_MARK=$(wc -l <"$PROBE_LOG")
}

keys_since_mark() {
  tail -n +$((KEYLOG_MARK + 1)) "$KEYLOG" |
    sed -nE 's/^[0-9]+ WM_(SYS)?KEY(DOWN|UP) vk=(0x[0-9a-f]+) scan=(0x[0-9a-f]+) ext=([01]) .*/\L\2\E \3 \4 ext=\5/p'
}

events_since_mark() {
  tail -n +$((PROBE_MARK + 1)) "$PROBE_LOG" | sed -nE 's/^[0-9]+ key ([0-9]+ (press|release))$/\1/p' | sort
}

# Everything pressed before the sentinel has reached keylog (and gone through
# the filter's hook) once the sentinel's release has; the probe's sync then
# makes sure every key event signalled so far is in its log.
press_with_sentinel() {
  local code
  for code in "$@" "$SENTINEL_KEYCODE"; do e2e_key "$code"; done
  _sentinel_up() { keys_since_mark | grep -qx 'up 0x5a 0x2c ext=0'; }
  e2e_wait_until 30 _sentinel_up || e2e_fail "keylog did not get the sentinel key"
  probe sync
}

expect() {
  local name=$1 actual=$2 expected=$3
  if [[ $actual != "$expected" ]]; then
    printf '%s:\n--- expected\n%s\n--- actual\n%s\n' "$name" "$expected" "$actual" >&2
    e2e_fail "$name"
  fi
}
