#!/usr/bin/env bash
# Keys whose make code is shared or whose prefix the hook reports its own way
# reach their own entries: Right Ctrl (E0 1D) and Ctrl (1D), Up (E0 48) and
# keypad 8 (48), Pause (E1 1D, which the hook reports as 45) and Num Lock (45,
# which the hook reports as E0 45). A swallowed key must not take its twin
# with it, and each signals its own entry (physical key k: events k, 115 + k).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/filter_helpers.sh"

filter_probe_start
log=$E2E_WORK/keylog.log
e2e_keylog_start "$log" >/dev/null

# records | X keycodes pressed | what keylog gets (;-separated) | events signalled (;-separated)
cases=(
  "0x11D=1 | 105 37 | down 0x11 0x1d ext=0;up 0x11 0x1d ext=0 | 80 press;195 release;79 press;194 release"
  "0x1D=1  | 105 37 | down 0x11 0x1d ext=1;up 0x11 0x1d ext=1 | 80 press;195 release;79 press;194 release"
  "0x148=1 | 111 80 | down 0x26 0x48 ext=0;up 0x26 0x48 ext=0 | 72 press;187 release;94 press;209 release"
  "0x48=1  | 111 80 | down 0x26 0x48 ext=1;up 0x26 0x48 ext=1 | 72 press;187 release;94 press;209 release"
  "0x14B=1 | 113 114 | down 0x27 0x4d ext=1;up 0x27 0x4d ext=1 | 74 press;189 release;75 press;190 release"
  "0x45=1  | 127    | | 65 press;180 release"
  # Num Lock passes: swallowing it would leave Wine's lock state behind X's,
  # and Wine mends that with Num Lock presses of its own.
  "0x145=0 | 77     | down 0x90 0x45 ext=1;up 0x90 0x45 ext=1 | 97 press;212 release"
)
for case in "${cases[@]}"; do
  IFS='|' read -r records keycodes keys events <<<"$case"
  records=$(echo "$records" | tr -d ' ')
  read -ra keycodes <<<"$keycodes"
  keys=$(echo "$keys" | sed -E 's/^ +//; s/ +$//; s/;/\n/g')
  events=$(echo "$events" | sed -E 's/^ +//; s/ +$//; s/;/\n/g')
  filter_probe assign "$records"
  filter_probe send
  filter_mark
  filter_press_with_sentinel "${keycodes[@]}"
  e2e_expect_text "keylog with $records, keys ${keycodes[*]}" "$(filter_keys_since_mark)" \
    "$(printf '%s\n%s' "$keys" "$FILTER_SENTINEL_KEYS" | sed '/^$/d')"
  e2e_expect_text "events with $records, keys ${keycodes[*]}" "$(filter_events_since_mark)" \
    "$(printf '%s\n%s' "$events" "$FILTER_SENTINEL_EVENTS" | sort)"
  filter_probe assign "${records%%=*}=0"
done

# Num Lock once more, so the lock ends as it began.
filter_mark
filter_press_with_sentinel 77
