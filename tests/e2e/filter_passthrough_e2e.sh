#!/usr/bin/env bash
# What the filter leaves alone: injected keys (our virtual-input library's,
# anyone's SendInput) pass untouched and signal nothing, even with a table
# that replaces them; and with the table removed (0x22210C without input)
# every key passes and nothing is signalled, until a table is sent again.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/filter_helpers.sh"

# A is replaced by B.
filter_probe_start --assign 0x1E=2:0x30
log=$E2E_WORK/keylog.log
e2e_keylog_start "$log" >/dev/null

A_KEYS=$'down 0x41 0x1e ext=0\nup 0x41 0x1e ext=0'

# The table works on the keyboard's A...
filter_mark
filter_press_with_sentinel 38
e2e_expect_text "keylog for A replaced" "$(filter_keys_since_mark)" \
  "$(printf 'down 0x42 0x30 ext=0\nup 0x42 0x30 ext=0\n%s' "$FILTER_SENTINEL_KEYS")"

# ...but not on an injected one: SendInput from the probe, then the virtual-
# input library's key transitions.
filter_mark
filter_probe inject 0x1E
e2e_run inputprobe.exe make:0x1E break:0x1E
((rc == 0)) || e2e_fail "inputprobe could not inject A"
filter_press_with_sentinel
e2e_expect_text "keylog for injected A" "$(filter_keys_since_mark)" "$(printf '%s\n%s\n%s' "$A_KEYS" "$A_KEYS" "$FILTER_SENTINEL_KEYS")"
e2e_expect_text "events for injected A" "$(filter_events_since_mark)" "$FILTER_SENTINEL_EVENTS"
filter_keylog_since_mark | grep -q "WM_KEYDOWN vk=0x41 .* extra=$E2E_INJECTED_TAG " ||
  e2e_fail "the virtual-input library's A did not arrive with its tag"

# Table removed: the keyboard's A is A again, and nothing is signalled, the
# sentinel included.
filter_probe clear
filter_mark
filter_press_with_sentinel 38
e2e_expect_text "keylog for A without a table" "$(filter_keys_since_mark)" "$(printf '%s\n%s' "$A_KEYS" "$FILTER_SENTINEL_KEYS")"
e2e_expect_text "events without a table" "$(filter_events_since_mark)" ""

# The table back, as the program sends it when a locked session is unlocked.
filter_probe send
filter_mark
filter_press_with_sentinel 38
e2e_expect_text "keylog for A with the table back" "$(filter_keys_since_mark)" \
  "$(printf 'down 0x42 0x30 ext=0\nup 0x42 0x30 ext=0\n%s' "$FILTER_SENTINEL_KEYS")"
e2e_expect_text "events with the table back" "$(filter_events_since_mark)" "$(printf '0 press\n115 release\n%s' "$FILTER_SENTINEL_EVENTS" | sort)"
