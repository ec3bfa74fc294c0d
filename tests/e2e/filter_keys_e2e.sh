#!/usr/bin/env bash
# The user-mode filter applies the program's key table to keys pressed on the
# keyboard: the key passes, is replaced by another, or is swallowed, as its
# record says, and in every case the key's press and release events (entry k
# and 115 + k) are signalled. The table goes the program's own way: built
# from records by the driver channel and sent through UserModeFilterTransport.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/filter_helpers.sh"

filter_probe_start
log=$E2E_WORK/keylog.log
e2e_keylog_start "$log" >/dev/null

A_EVENTS=$'0 press\n115 release'
# record for A (key code 0x1E) | what keylog gets for one press of A
cases=(
  "0      | down 0x41 0x1e ext=0;up 0x41 0x1e ext=0"
  "2:0x30 | down 0x42 0x30 ext=0;up 0x42 0x30 ext=0"
  "1      | "
  "4:1    | "
  "8:0    | "
  "2:0x11D | down 0x11 0x1d ext=1;up 0x11 0x1d ext=1"
  "2:0x45 | down 0x13 0x45 ext=0;up 0x13 0x45 ext=0"
  "2:0x148 | down 0x26 0x48 ext=1;up 0x26 0x48 ext=1"
)
# No Num Lock as a replacement here: Wine answers a Num Lock it did not get
# from X by pressing Num Lock once more itself, to match X's lock state again.
for case in "${cases[@]}"; do
  record=$(echo "${case%%|*}" | tr -d ' ')
  keys=$(echo "${case#*|}" | sed -E 's/^ +//; s/;/\n/g')
  filter_probe assign "0x1E=$record"
  filter_probe send
  filter_mark
  filter_press_with_sentinel 38
  e2e_expect_text "keylog for A assigned $record" "$(filter_keys_since_mark)" "$(printf '%s\n%s' "$keys" "$FILTER_SENTINEL_KEYS" | sed '/^$/d')"
  e2e_expect_text "events for A assigned $record" "$(filter_events_since_mark)" "$(printf '%s\n%s' "$A_EVENTS" "$FILTER_SENTINEL_EVENTS" | sort)"
done

# A and B swapped: each replacement is injected, and injected keys pass the
# filter, so neither turns back into itself.
filter_probe assign 0x1E=2:0x30
filter_probe assign 0x30=2:0x1E
filter_probe send
filter_mark
filter_press_with_sentinel 38 56
e2e_expect_text "keylog for A and B swapped" "$(filter_keys_since_mark)" \
  "$(printf 'down 0x42 0x30 ext=0\nup 0x42 0x30 ext=0\ndown 0x41 0x1e ext=0\nup 0x41 0x1e ext=0\n%s' "$FILTER_SENTINEL_KEYS")"
e2e_expect_text "events for A and B swapped" "$(filter_events_since_mark)" \
  "$(printf '0 press\n115 release\n1 press\n116 release\n%s' "$FILTER_SENTINEL_EVENTS" | sort)"
