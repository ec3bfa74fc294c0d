#!/usr/bin/env bash
# Tollic.dll: typing a text as Unicode input (surrogate pairs as two units),
# horizontal scrolling, zoom as Ctrl around a wheel notch, maximising and
# minimising the foreground window, starting a program by path, and quietly
# nothing for programs that are not installed and for unknown operations.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/input_helpers.sh"

log=$E2E_WORK/keylog.log
e2e_keylog_start "$log" >/dev/null
t=$E2E_INJECTED_TAG
answered() { grep -qxF -- "$1 -> $2" "$E2E_WORK"/inputprobe.*.out || e2e_fail "$1 did not answer $2"; }

# "hello 你好" and U+1F600; escapes keep the command line free of the locale.
input_probe 'type:hello \u4f60\u597d' 'type:\U0001F600'
answered 'type:hello \u4f60\u597d' 1
units=(0x0068 0x0065 0x006c 0x006c 0x006f 0x0020 0x4f60 0x597d 0xd83d 0xde00)
e2e_expect_events 20 "$log" '^WM_CHAR' "${units[@]/#/WM_CHAR ch=}"
# Each unit came as its own key press of VK_PACKET, with our tag.
downs=$(e2e_log_events "$log" '^WM_KEYDOWN' | grep -cE "^WM_KEYDOWN vk=0xe7 .* extra=$t ") || true
((downs == ${#units[@]})) || e2e_fail "$downs tagged VK_PACKET presses for ${#units[@]} units"
: >"$log"

# Left, right; zoom in, zoom out.
input_probe unifunc:0xbd unifunc:0xbc unifunc:0xd2 unifunc:0xd3
ctrl_down="WM_KEYDOWN vk=0x11 scan=0x1d ext=0 up=0 repeat=1 extra=$t prev=0 mods=0x04"
ctrl_up="WM_KEYUP vk=0x11 scan=0x1d ext=0 up=1 repeat=1 extra=$t prev=1 mods=0x00"
e2e_expect_events 20 "$log" '^WM_(KEY|MOUSE)' \
  "WM_MOUSEHWHEEL delta=-120 x=-?[0-9]+ y=-?[0-9]+ extra=$t keys=0x0" \
  "WM_MOUSEHWHEEL delta=120 x=-?[0-9]+ y=-?[0-9]+ extra=$t keys=0x0" \
  "$ctrl_down" "WM_MOUSEWHEEL delta=120 x=-?[0-9]+ y=-?[0-9]+ extra=$t keys=0x8" "$ctrl_up" \
  "$ctrl_down" "WM_MOUSEWHEEL delta=-120 x=-?[0-9]+ y=-?[0-9]+ extra=$t keys=0x8" "$ctrl_up"

# The office programs are not installed here: each call answers 0 and no
# window (an error box) appears. Nor does an unknown operation do anything.
windows_before=$(xdotool search --onlyvisible --name . 2>/dev/null | sort)
input_probe unifunc:0xd4 unifunc:0xd5 unifunc:0xd6 unifunc:0xd7 unifunc:0x999 'run:Z:\no\such\program.exe'
for op in 0xd4 0xd5 0xd6 0xd7 0x999; do answered "unifunc:$op" 0; done
answered 'run:Z:\no\such\program.exe' 0
windows_after=$(xdotool search --onlyvisible --name . 2>/dev/null | sort)
[[ $windows_after == "$windows_before" ]] || e2e_fail "a window appeared: $windows_after"

# Maximise, then minimise, whatever window is in front: keylog.
input_probe unifunc:0x201
e2e_wait_line 20 "$log" '^[0-9]+ WM_SIZE type=2 ' || e2e_fail "keylog was not maximised"
input_probe unifunc:0x202
e2e_wait_line 20 "$log" '^[0-9]+ WM_SIZE type=1 ' || e2e_fail "keylog was not minimised"

# A program by its path: a script that leaves a mark and ends by itself.
# Last, as its console takes the foreground from keylog.
marker=$E2E_WORK/started.txt
printf '@echo off\r\necho started> "%s"\r\n' "$(e2e_winpath "$marker")" >"$E2E_WORK/mark.cmd"
input_probe "run:$(e2e_winpath "$E2E_WORK/mark.cmd")"
e2e_wait_until 30 test -s "$marker" || e2e_fail "the program given by path did not run"
echo "$E2E_NAME: passed"
