#!/usr/bin/env bash
# The system may take a low-level hook away (one it found too slow) without
# telling its owner. The filter notices keys that went by without its hook
# and puts the hook back: after the hook is dropped behind the filter's back,
# keys pass unfiltered for a moment, then the table applies again.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/filter_helpers.sh"

filter_probe_start --assign 0x1E=2:0x30  # A is replaced by B
log=$E2E_WORK/keylog.log
e2e_keylog_start "$log" >/dev/null

B_KEYS=$'down 0x42 0x30 ext=0\nup 0x42 0x30 ext=0'
A_KEYS=$'down 0x41 0x1e ext=0\nup 0x41 0x1e ext=0'

filter_mark
filter_press_with_sentinel 38
e2e_expect_text "keylog for A with the hook in place" "$(filter_keys_since_mark)" "$(printf '%s\n%s' "$B_KEYS" "$FILTER_SENTINEL_KEYS")"

filter_probe drop-hook
dropped_at=$EPOCHREALTIME
filter_mark
filter_press_with_sentinel 38
e2e_expect_text "keylog for A right after the hook was dropped" "$(filter_keys_since_mark)" "$(printf '%s\n%s' "$A_KEYS" "$FILTER_SENTINEL_KEYS")"
e2e_expect_text "events right after the hook was dropped" "$(filter_events_since_mark)" ""

# Type on until A is B again: each key that misses the hook is one more sign
# for the watchdog, which looks once a second.
for ((presses = 1; ; presses++)); do
  filter_mark
  filter_press_with_sentinel 38
  keys=$(filter_keys_since_mark)
  [[ $keys == "$(printf '%s\n%s' "$B_KEYS" "$FILTER_SENTINEL_KEYS")" ]] && break
  [[ $keys == "$(printf '%s\n%s' "$A_KEYS" "$FILTER_SENTINEL_KEYS")" ]] || e2e_expect_text "keylog while the hook is away" "$keys" "A or B"
  (( presses < 40 )) || e2e_fail "the hook did not come back after $presses presses"
done
echo "$E2E_NAME: hook back $(awk -v a="$dropped_at" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }') s after it was dropped, $presses presses later" >&2

# And it signals again.
filter_mark
filter_press_with_sentinel 38
e2e_expect_text "events with the hook back" "$(filter_events_since_mark)" "$(printf '0 press\n115 release\n%s' "$FILTER_SENTINEL_EVENTS" | sort)"
