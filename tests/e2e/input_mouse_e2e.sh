#!/usr/bin/env bash
# Mouse actions of QbxHid.dll reach the window under the pointer: absolute
# and relative moves, wheel notches, LeftClick(2) as a double click, and the
# button record's flags as presses and releases — all with our tag.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/input_helpers.sh"

log=$E2E_WORK/keylog.log
e2e_keylog_start "$log" >/dev/null
tag=$E2E_INJECTED_TAG
at='x=[0-9]+ y=[0-9]+'  # client coordinates: where keylog's frame puts them

# keylog covers 40,40 to 940,740 of the screen; the wheel messages carry the
# pointer's screen position, so they show where the moves took it. The
# relative move stays under the system's acceleration threshold (6 mickeys),
# so it moves by exactly what was asked.
input_probe moveto:300,200 wheel:1 wheel:-2 mover:5,-4 wheel:1 \
  leftclick:2 button:0x4 button:0x8 button:0x30 rightclick:1 middleclick:1 doubleclick
grep -q -- '-> 0$' "$E2E_WORK"/inputprobe.*.out && e2e_fail "a QbxHid call answered 0"

e2e_expect_events 20 "$log" '^WM_(MOUSE|[LRM]BUTTON)' \
  "WM_MOUSEWHEEL delta=120 x=300 y=200 extra=$tag keys=0x0" \
  "WM_MOUSEWHEEL delta=-120 x=300 y=200 extra=$tag keys=0x0" \
  "WM_MOUSEWHEEL delta=-120 x=300 y=200 extra=$tag keys=0x0" \
  "WM_MOUSEWHEEL delta=120 x=305 y=196 extra=$tag keys=0x0" \
  "WM_LBUTTONDOWN $at extra=$tag keys=0x1" \
  "WM_LBUTTONUP $at extra=$tag keys=0x0" \
  "WM_LBUTTONDBLCLK $at extra=$tag keys=0x1" \
  "WM_LBUTTONUP $at extra=$tag keys=0x0" \
  "WM_RBUTTONDOWN $at extra=$tag keys=0x2" \
  "WM_RBUTTONUP $at extra=$tag keys=0x0" \
  "WM_MBUTTONDOWN $at extra=$tag keys=0x10" \
  "WM_MBUTTONUP $at extra=$tag keys=0x0" \
  "WM_RBUTTONDOWN $at extra=$tag keys=0x2" \
  "WM_RBUTTONUP $at extra=$tag keys=0x0" \
  "WM_MBUTTONDOWN $at extra=$tag keys=0x10" \
  "WM_MBUTTONUP $at extra=$tag keys=0x0" \
  "WM_LBUTTONDOWN $at extra=$tag keys=0x1" \
  "WM_LBUTTONUP $at extra=$tag keys=0x0" \
  "WM_LBUTTONDBLCLK $at extra=$tag keys=0x1" \
  "WM_LBUTTONUP $at extra=$tag keys=0x0"

# Every click landed where the last move put the pointer: 305,196 on the
# screen is one and the same client position for all of them.
positions=$(e2e_log_events "$log" '^WM_[LRM]BUTTON' | grep -oE 'x=[0-9]+ y=[0-9]+' | sort -u | wc -l)
((positions == 1)) || e2e_fail "the clicks landed at $positions different places"
echo "$E2E_NAME: passed"
