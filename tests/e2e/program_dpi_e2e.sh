#!/usr/bin/env bash
# The three skinned windows at 96, 144 and 192 DPI (the prefix's LogPixels):
# each takes the largest skin scale there is that is not above its DPI's
# (100 % when there is none), is that scale's picture's size, and every
# control lies inside it with its text fitting; a DPI change while a window
# is open lays it out again at the new scale, keeping what it shows.
# Screenshots of each go to the artefacts folder. Runs a copy of the program
# folder; when the build has no rendered scales yet, the copy gets a
# stand-in for 150 % (stretched pictures), so 144 DPI takes 150 and 192 DPI
# falls back from the missing 200 and 175 to it.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/hid_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/program_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/editor_helpers.sh"

PYTHON=/usr/bin/python3  # Debian's, with Pillow (as the skin generator)
APP=$E2E_WORK/app
rm -rf "$APP"
mkdir -p "$APP"
cp "$ZENTARIC_BIN"/Zentaric.exe "$ZENTARIC_BIN"/Velmarch.exe "$ZENTARIC_BIN"/*.dll "$ZENTARIC_BIN"/*.bat "$APP/" ||
  e2e_fail "could not copy the program"
cp -r "$ZENTARIC_BIN/Skins" "$ZENTARIC_BIN/Help" "$APP/" || e2e_fail "could not copy the skin"
[[ -d $ZENTARIC_BIN/x64 ]] && cp -r "$ZENTARIC_BIN/x64" "$APP/"
scales=()
for s in 125 150 175 200; do [[ -f $APP/Skins/$s/Main.ini ]] && scales+=("$s"); done
if ((${#scales[@]} == 0)); then
  "$PYTHON" "$ZENTARIC_SOURCE_DIR/tests/e2e/skin_scale_fixture.py" "$APP/Skins" 150 || e2e_fail "no stand-in scale"
  scales=(150)
fi
e2e_log "skin scales beside 100: ${scales[*]}"

# The prefix's DPI: Wine reads it when a process starts. Whatever it was is
# put back when the script ends, also after a failure.
DPI_KEY='HKCU\Control Panel\Desktop'
e2e_run "$E2E_REG_EXE" query "$DPI_KEY" /v LogPixels
DPI_BEFORE=$(tr -d '\r' <"$out" | sed -nE 's/.*LogPixels +REG_DWORD +0x([0-9a-fA-F]+).*/\1/p')
_restore_dpi() {
  if [[ -n $DPI_BEFORE ]]; then
    e2e_run "$E2E_REG_EXE" add "$DPI_KEY" /v LogPixels /t REG_DWORD /d $((16#$DPI_BEFORE)) /f
  else
    e2e_run "$E2E_REG_EXE" delete "$DPI_KEY" /v LogPixels /f
  fi
}
e2e_on_exit _restore_dpi
set_dpi() {
  e2e_run "$E2E_REG_EXE" add "$DPI_KEY" /v LogPixels /t REG_DWORD /d "$1" /f
  ((rc == 0)) || e2e_fail "could not set LogPixels to $1: $(cat "$out")"
}

# The scale a window at DPI takes: the largest there is not above it.
scale_for() {
  local dpi=$1 best=100 s
  for s in "${scales[@]}"; do ((s * 96 <= dpi * 100 && s > best)) && best=$s; done
  echo "$best"
}
# "W,H" of the picture a layout file of a scale names as the window's.
skin_size() {
  local ini=$1 scale=$2 folder=$APP/Skins
  ((scale != 100)) && folder=$folder/$scale
  "$PYTHON" - "$folder" "$ini" <<'PY'
import configparser, sys
from pathlib import Path
from PIL import Image
folder = Path(sys.argv[1])
ini = configparser.ConfigParser(strict=False, interpolation=None)
ini.read(folder / sys.argv[2], encoding='latin-1')
with Image.open(folder / ini['SCREEN']['Main']) as picture:
    print(f'{picture.width},{picture.height}')
PY
}

# The window's size is its skin's at the scale; every control inside it,
# every text measured fits its control.
check_layout() {
  local which=$1 ini=$2 scale=$3 name=$4 expected
  expected=$(skin_size "$ini" "$scale") || e2e_fail "no picture size for $ini at $scale"
  program_winprobe layout "$which"
  tr -d '\r' <"$out" >"$E2E_WORK/layout-$name.txt"
  local layout=$E2E_WORK/layout-$name.txt
  grep -qx "window client=$expected" "$layout" ||
    e2e_fail "$name: not the $scale % skin's size $expected: $(head -1 "$layout")"
  ! grep -q ' inside=0' "$layout" || e2e_fail "$name: controls outside the window: $(grep ' inside=0' "$layout")"
  # A list's columns keep the 100 % skin's widths scaled, so what its
  # captions cut at 100 % (the action list's "Act..." and "Time Dela...")
  # they cut at every scale; check_scaled_from holds them to no more.
  local line
  while read -r line; do
    [[ $line == *' fits=0'* ]] || continue
    [[ $line == *class=SysListView32* ]] || e2e_fail "$name: a text that does not fit: $line"
    local cut=${line##* cut=}
    e2e_log "$name: list ${line%% class=*} cuts ${cut% fits=*}"
  done <"$layout"
  [[ $which == main ]] || grep -q ' fits=1' "$layout" || e2e_fail "$name: no text measured at all: $(cat "$layout")"
  local shot
  shot=$(e2e_screenshot "dpi_$name")
  [[ $which != main ]] || check_caption_whole "$shot" "$name"
}

# The active profile's name, drawn turned on the profile button in light
# grey (0xE4E4E4): on the screen its ink lies inside the button with a
# margin all round. Cut off, it would run into the button's edge.
check_caption_whole() {
  local shot=$1 name=$2
  program_winprobe item 1005
  local screen
  screen=$(tr -d '\r' <"$out" | sed -nE 's/.* screen=(-?[0-9]+,-?[0-9]+,[0-9]+,[0-9]+) .*/\1/p')
  [[ -n $screen ]] || e2e_fail "$name: no place for the profile button: $(cat "$out")"
  "$PYTHON" - "$shot" "$screen" <<'PY' || e2e_fail "$name: the profile caption is not whole on its button (see above)"
import sys
from PIL import Image
x, y, w, h = (int(v) for v in sys.argv[2].split(','))
screen = Image.open(sys.argv[1]).convert('RGB')
# The lanes' displays are 1280 x 1024, where a 200 % main window runs off
# the screen: its caption is then checked by hand on a larger one
# (ZENTARIC_E2E_SCREEN, tests/e2e/README.md).
if x < 0 or y < 0 or x + w > screen.width or y + h > screen.height:
    sys.exit(print(f'the profile button ({w}x{h} at {x},{y}) is off the {screen.width}x{screen.height} screen: '
                   'its caption is not checked here') or 0)
picture = screen.crop((x, y, x + w, y + h))
ink = [(i, j) for j in range(h) for i in range(w)
       if all(abs(c - 0xE4) <= 16 for c in picture.getpixel((i, j)))]
if not ink:
    sys.exit(print('no caption drawn') or 1)
margin = 2
touching = [(i, j) for i, j in ink if i < margin or j < margin or i >= w - margin or j >= h - margin]
if touching:
    sys.exit(print(f'caption ink at the edge of {w}x{h}: {touching[:5]}') or 1)
print(f'caption ink spans x {min(i for i, _ in ink)}..{max(i for i, _ in ink)} of {w}, '
      f'y {min(j for _, j in ink)}..{max(j for _, j in ink)} of {h}')
PY
}

# Every control's rectangle and every list column at a scale is its 100 %
# one scaled, edge by edge (x0 = round(x * s), x1 = round((x + w) * s)): a
# control that keeps a template place, or a column left at its 100 % width,
# shows here. Combo boxes' heights are the system's (their field follows
# the font), so only their places and widths count; the Record Delay check
# box is no wider than its box. A list cuts no text that it shows whole at
# 100 %.
check_scaled_from() {
  local base=$1 name=$2 scale=$3
  "$PYTHON" - "$E2E_WORK/layout-$base.txt" "$E2E_WORK/layout-$name.txt" "$scale" <<'PY' ||
import re, sys
def controls(path):
    found = {}
    for line in open(path, encoding='utf-8', errors='replace'):
        m = re.match(r'control id=(-?\d+) class=(\S+) rect=(-?\d+),(-?\d+),(\d+),(\d+)', line)
        if not m:
            continue
        columns = re.search(r' columns=([\d,]*)', line)
        cut = re.search(r' cut=(.*?) fits=', line)
        key = (int(m[1]), m[2])
        found[key] = ([int(v) for v in m.groups()[2:]], [int(v) for v in columns[1].split(',') if v] if columns else [],
                      set(cut[1].split('|')) if cut else set())
    return found
def edge(v, pct):
    return (v * pct + 50) // 100 if v >= 0 else -((-v * pct + 50) // 100)
base, scaled, pct = controls(sys.argv[1]), controls(sys.argv[2]), int(sys.argv[3])
wrong = []
for key, (rect, columns, cut) in base.items():
    if key not in scaled:
        wrong.append(f'{key}: not shown at {pct} %')
        continue
    x, y, w, h = rect
    want = [edge(x, pct), edge(y, pct), edge(x + w, pct) - edge(x, pct), edge(y + h, pct) - edge(y, pct)]
    got, got_columns, got_cut = scaled[key]
    if got_cut - cut:
        wrong.append(f'{key}: cuts {sorted(got_cut - cut)} that fit at 100 %')
    if key[1] == 'ComboBox':
        want, got = want[:3], got[:3]
    if key == (1027, 'Button') and pct != 100 and got[2] <= want[2]:
        # Record Delay ends past its box at a scale, before its caption.
        want, got = want[:2] + want[3:], got[:2] + got[3:]
    if got != want:
        wrong.append(f'{key}: {got} where {want}')
    want_columns = [edge(c, pct) for c in columns]
    if got_columns != want_columns:
        wrong.append(f'{key}: columns {got_columns} where {want_columns}')
for line in wrong:
    print(line)
sys.exit(1 if wrong else 0)
PY
    e2e_fail "$name: not the 100 % layout scaled to $scale % (see above)"
}

_profile_open() { e2e_run winprobe.exe list 1007 && ((rc == 0)); }
_profile_gone() { ! _profile_open; }
_main_checked() { [[ $(program_item_field 1135 checked) == 1 ]]; }

program_reset
hid_kbsim_serve
for dpi in 96 144 192; do
  set_dpi "$dpi"
  scale=$(scale_for "$dpi")
  e2e_log "$dpi DPI: the $scale % skin"
  e2e_start "$APP/Zentaric.exe"
  PROGRAM_PID=$pid
  PROGRAM_OUT=$out
  e2e_run winprobe.exe wait-main 60
  ((rc == 0)) || e2e_fail "Zentaric.exe showed no main window at $dpi DPI"
  e2e_wait_until 30 program_window_shown || e2e_fail "the main window did not show at $dpi DPI"
  check_layout main Main.ini "$scale" "main_$dpi"
  ((dpi == 96)) || check_scaled_from main_96 "main_$dpi" "$scale"

  # The key editor on Q, in each of its views.
  editor_open 1044
  for view in 1028 1029 1030 1031; do
    editor_click "$view"
    _view_shown() { [[ $(editor_field "$1" checked) == 1 ]]; }
    e2e_wait_until 20 _view_shown "$view" || e2e_fail "view $view did not show at $dpi DPI"
    check_layout editor Composite.ini "$scale" "editor_${view}_$dpi"
    ((dpi == 96)) || check_scaled_from "editor_${view}_96" "editor_${view}_$dpi" "$scale"
  done
  editor_click 2
  editor_closed

  program_winprobe command 1005
  e2e_wait_until 20 _profile_open || e2e_fail "no profile dialog at $dpi DPI"
  check_layout profile Profile.ini "$scale" "profile_$dpi"
  ((dpi == 96)) || check_scaled_from profile_96 "profile_$dpi" "$scale"
  program_winprobe dlg-command 2
  e2e_wait_until 20 _profile_gone || e2e_fail "the profile dialog did not close"

  if ((dpi == 96)); then
    # The monitor's scale changes under open windows: each takes the new
    # scale's skin and keeps its state, and comes back to 100 % unchanged.
    up=$(scale_for 144)
    e2e_wait_until 20 _main_checked || e2e_fail "profile 1 is not marked active"
    program_winprobe dpi-changed main 144
    check_layout main Main.ini "$up" "main_96_to_144"
    check_scaled_from main_96 main_96_to_144 "$up"
    _main_checked || e2e_fail "the active profile's mark was lost with the scale"
    program_winprobe dpi-changed main 96
    check_layout main Main.ini 100 "main_144_to_96"
    check_scaled_from main_96 main_144_to_96 100

    # The scale changes while a message box of the window is open: the
    # window re-lays itself under the box, the box still answers.
    _box() { e2e_run winprobe.exe msgbox && ((rc == 0)) && grep -qF 'Do you want to restore the default settings?' "$out"; }
    program_winprobe command 1138  # Default
    e2e_wait_until 20 _box || e2e_fail "no question for Default: $(cat "$out")"
    program_winprobe dpi-changed main 144
    _box || e2e_fail "the question went with the scale change"
    program_winprobe answer 7
    _no_box() { ! _box; }
    e2e_wait_until 20 _no_box || e2e_fail "the question did not take No after the scale change"
    check_layout main Main.ini "$up" "main_box_to_144"
    check_scaled_from main_96 main_box_to_144 "$up"
    program_winprobe dpi-changed main 96

    # ... and while the window is hidden in the tray: it has no faces then,
    # and shows with the new scale's, whole.
    program_winprobe command 32779  # Close: to the tray
    _hidden() { [[ $(program_main_field visible) == 0 ]]; }
    e2e_wait_until 20 _hidden || e2e_fail "Close did not hide the window"
    program_winprobe dpi-changed main 144
    program_winprobe command 32771  # Open
    e2e_wait_until 20 program_window_shown || e2e_fail "Open did not show the window after the scale change"
    check_layout main Main.ini "$up" "main_hidden_to_144"
    check_scaled_from main_96 main_hidden_to_144 "$up"
    _main_checked || e2e_fail "the active profile's mark was lost with the scale in the tray"
    program_winprobe dpi-changed main 96

    editor_open 1044
    editor_click 1029
    e2e_wait_until 20 _view_shown 1029 || e2e_fail "the macro view did not show"
    program_winprobe dpi-changed editor 144
    check_layout editor Composite.ini "$up" "editor_macro_96_to_144"
    check_scaled_from editor_1029_96 editor_macro_96_to_144 "$up"
    [[ $(editor_field 1029 checked) == 1 ]] || e2e_fail "the editor left its macro view with the scale"
    program_winprobe dpi-changed editor 96
    check_layout editor Composite.ini 100 "editor_macro_144_to_96"
    check_scaled_from editor_1029_96 editor_macro_144_to_96 100
    editor_click 2
    editor_closed

    program_winprobe command 1005
    e2e_wait_until 20 _profile_open || e2e_fail "no profile dialog"
    program_winprobe list 1007
    rows_before=$(tr -d '\r' <"$out")
    program_winprobe dpi-changed profile 144
    check_layout profile Profile.ini "$up" "profile_96_to_144"
    check_scaled_from profile_96 profile_96_to_144 "$up"
    program_winprobe list 1007
    e2e_expect_text "the profile rows after the scale change" "$(tr -d '\r' <"$out")" "$rows_before"
    program_winprobe dlg-command 2
    e2e_wait_until 20 _profile_gone || e2e_fail "the profile dialog did not close"
  fi
  program_kill
done
