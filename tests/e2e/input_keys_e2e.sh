#!/usr/bin/env bash
# Key transitions injected by QbxHid.dll reach a window as the keys our
# tables name: virtual key, scan code, E0 flag, make and break, our tag — and
# a key typed on the keyboard arrives untagged.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/input_helpers.sh"

log=$E2E_WORK/keylog.log
e2e_keylog_start "$log" >/dev/null
tag=$E2E_INJECTED_TAG
keys='^WM_(SYS)?(KEY|CHAR)'

# A key from the keyboard first: the same key, without our tag.
e2e_key 38
e2e_expect_events 20 "$log" "$keys" \
  "WM_KEYDOWN vk=0x41 scan=0x1e ext=0 up=0 repeat=1 extra=0x0 prev=0 mods=0x00" \
  "WM_CHAR ch=0x0061" \
  "WM_KEYUP vk=0x41 scan=0x1e ext=0 up=1 repeat=1 extra=0x0 prev=1 mods=0x00"
: >"$log"

# key code | virtual key | scan | E0 | sided modifiers while down | character
cases=(
  "0x1e  0x41 0x1e 0 0x00 0x0061"  # A
  "0x11d 0x11 0x1d 1 0x08 -"       # Right Ctrl: E0, and the right-hand key held
  "0x45  0x13 0x45 0 0x00 -"       # Pause
  "0x145 0x90 0x45 0 0x00 -"       # Num Lock: plain 0x45 ...
  "0x145 0x90 0x45 0 0x00 -"       # ... twice, so its toggle ends as it began
)
calls=()
expected=()
for c in "${cases[@]}"; do
  read -r code vk scan ext mods char <<<"$c"
  calls+=("make:$code" "break:$code")
  expected+=("WM_KEYDOWN vk=$vk scan=$scan ext=$ext up=0 repeat=1 extra=$tag prev=0 mods=$mods")
  [[ $char != - ]] && expected+=("WM_CHAR ch=$char")
  expected+=("WM_KEYUP vk=$vk scan=$scan ext=$ext up=1 repeat=1 extra=$tag prev=1 mods=0x00")
done

input_probe "${calls[@]}"
grep -q -- '-> 0$' "$E2E_WORK"/inputprobe.*.out && e2e_fail "a QbxHid call answered 0"
e2e_expect_events 20 "$log" "$keys" "${expected[@]}"
echo "$E2E_NAME: passed"
