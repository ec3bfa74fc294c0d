#!/usr/bin/env bash
# QbxHid.dll lets go of what it holds: a key made and never broken stays
# down, BackInKbClearStatus releases every held key and mouse button (the
# most recent first, the right-hand Ctrl as itself), and End does the same.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/input_helpers.sh"

log=$E2E_WORK/keylog.log
e2e_keylog_start "$log" >/dev/null
t=$E2E_INJECTED_TAG
filter='^WM_(KEY|CHAR|[LRM]BUTTON)'
down() { echo "WM_KEYDOWN vk=$1 scan=$2 ext=$3 up=0 repeat=1 extra=$t prev=0 mods=$4"; }
up() { echo "WM_KEYUP vk=$1 scan=$2 ext=$3 up=1 repeat=1 extra=$t prev=1 mods=$4"; }

# Without a clear nothing lets go of A: the keys after it (B in the same
# run, C in the next) come and go while A stays down.
input_probe moveto:400,300 make:0x1e keypress:0x42
input_probe keypress:0x43
e2e_expect_events 20 "$log" "$filter" \
  "$(down 0x41 0x1e 0 0x00)" "WM_CHAR ch=0x0061" \
  "$(down 0x42 0x30 0 0x00)" "WM_CHAR ch=0x0062" "$(up 0x42 0x30 0 0x00)" \
  "$(down 0x43 0x2e 0 0x00)" "WM_CHAR ch=0x0063" "$(up 0x43 0x2e 0 0x00)"
input_probe break:0x1e
e2e_wait_line 20 "$log" "WM_KEYUP vk=0x41 " || e2e_fail "A was not released by its break"
: >"$log"

# A, Right Ctrl and the left button held; B pressed in between (Ctrl+B is
# character 2); the clear releases Right Ctrl, A, then the button.
input_probe make:0x1e make:0x11d button:0x1 keypress:0x42 clear
at='x=[0-9]+ y=[0-9]+'
e2e_expect_events 20 "$log" "$filter" \
  "$(down 0x41 0x1e 0 0x00)" "WM_CHAR ch=0x0061" \
  "$(down 0x11 0x1d 1 0x08)" \
  "WM_LBUTTONDOWN $at extra=$t keys=0x9" \
  "$(down 0x42 0x30 0 0x08)" "WM_CHAR ch=0x0002" "$(up 0x42 0x30 0 0x08)" \
  "$(up 0x11 0x1d 1 0x00)" \
  "$(up 0x41 0x1e 0 0x00)" \
  "WM_LBUTTONUP $at extra=$t keys=0x0"
: >"$log"

# End lets go as well.
input_probe make:0x2e end
e2e_expect_events 20 "$log" "$filter" \
  "$(down 0x43 0x2e 0 0x00)" "WM_CHAR ch=0x0063" "$(up 0x43 0x2e 0 0x00)"
echo "$E2E_NAME: passed"
