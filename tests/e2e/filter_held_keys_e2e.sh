#!/usr/bin/env bash
# A key held while the program swaps or removes the key table (Apply, a
# profile switch, a locked session, shutdown) is released the way it was
# pressed: a replaced key lets go of its replacement, a swallowed key's
# release is swallowed, a passed key's release passes. Otherwise a
# replacement would stay down for good, or a passed key would never come up.
# The release signals what the table of that moment says.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/filter_helpers.sh"

filter_probe_start
log=$E2E_WORK/keylog.log
e2e_keylog_start "$log" >/dev/null

# The hook has decided A's press once it has signalled the press event.
_a_press_signalled() { filter_events_since_mark | grep -qx '0 press'; }

# X may auto-repeat A while the table changes; each repeat does what the
# press did, so the same line repeated counts once.
# record for A at the press | table change while A is down | what keylog gets | events signalled
cases=(
  "2:0x11D | clear       | down 0x11 0x1d ext=1;up 0x11 0x1d ext=1 | 0 press"
  "2:0x11D | 0x1E=2:0x30 | down 0x11 0x1d ext=1;up 0x11 0x1d ext=1 | 0 press;115 release"
  "0       | 0x1E=1      | down 0x41 0x1e ext=0;up 0x41 0x1e ext=0 | 0 press;115 release"
  "1       | clear       |                                         | 0 press"
)
for case in "${cases[@]}"; do
  IFS='|' read -r record change keys events <<<"$case"
  record=$(echo "$record" | tr -d ' ')
  change=$(echo "$change" | tr -d ' ')
  keys=$(echo "$keys" | sed -E 's/^ +//; s/ +$//; s/;/\n/g')
  events=$(echo "$events" | sed -E 's/^ +//; s/ +$//; s/;/\n/g')
  name="A assigned $record, then $change while A is down"

  filter_probe assign "0x1E=$record"
  filter_probe send
  filter_mark
  e2e_key_down 38
  e2e_wait_until 30 _a_press_signalled || e2e_fail "$name: the filter did not see A's press"
  if [[ $change == clear ]]; then
    filter_probe clear
  else
    filter_probe assign "$change"
    filter_probe send
  fi
  e2e_key_up 38
  filter_press_with_sentinel

  e2e_expect_text "keylog for $name" "$(filter_keys_since_mark | uniq)" \
    "$(printf '%s\n%s' "$keys" "$FILTER_SENTINEL_KEYS" | sed '/^$/d')"
  # Without a table the sentinel signals nothing.
  sentinel_events=$FILTER_SENTINEL_EVENTS
  [[ $change == clear ]] && sentinel_events=
  e2e_expect_text "events for $name" "$(filter_events_since_mark | uniq)" \
    "$(printf '%s\n%s' "$events" "$sentinel_events" | sed '/^$/d' | sort)"
  # What Windows itself thinks is down: a Right Ctrl left behind would show
  # in the sentinel's modifiers.
  filter_keylog_since_mark | grep -qE '^[0-9]+ WM_KEYDOWN vk=0x5a .* mods=0x00$' ||
    e2e_fail "$name: a modifier is still down when the sentinel comes"
done
