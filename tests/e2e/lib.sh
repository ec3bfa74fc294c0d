# End-to-end test library: sourced by every tests/e2e/*_e2e.sh, itself or
# through the helper files of a family of tests (see README.md).
#
# It runs the Windows programs of a build tree under Wine, on an X display
# with input from xdotool, and stops everything it started when the script
# ends, however it ends. Everything is found through the environment, which
# CTest sets (tests/e2e/CMakeLists.txt) and which is easy to set by hand:
#
#   ZENTARIC_BIN        folder of the built .exe/.dll files (required)
#   WINE_ROOT           the Wine runner's root (default: $ZENTARIC_BIN/../wine,
#                       i.e. the same prefix the tree's other Windows tests use)
#   ZENTARIC_WINE_RUN   cmake/wine-run.sh (default: beside this file, ../../cmake)
#   ZENTARIC_SOURCE_DIR the source tree (default: ../.. from this file)
#   ZENTARIC_E2E_WORK   scratch folder of this test (default: a new temporary
#                       folder, removed after a passing run)
#   ZENTARIC_E2E_ARTEFACTS  where screenshots go (default: $ZENTARIC_BIN/../artefacts/e2e)
#   DISPLAY             used when set; otherwise a private Xvfb is started
#   ZENTARIC_E2E_SCREEN that private Xvfb's screen (default 1280x1024x24): a
#                       larger one shows a window at 200 % whole
#   ZENTARIC_WM_STATE   tools/wm_state's binary, started on that private Xvfb
#
# Set for the script: E2E_WORK (the work folder), E2E_NAME, E2E_INJECTED_TAG
# (the dwExtraInfo of what our input libraries inject, as keylog prints it),
# E2E_DRIVE_C and E2E_REG_EXE (the prefix's drive C and its reg.exe) and
# E2E_ARTEFACTS.
#
# How helpers hand back what they found, here and in every *_helpers.sh:
#   - A helper that runs a program leaves its exit code in $rc and the file
#     that holds its output in $out, and itself returns 0: look at $rc.
#     (e2e_start, which does not wait, leaves the program's pid in $pid and
#     its output file in $out.) A helper whose name says the program must
#     succeed (hid_send, program_winprobe, ...) fails the test otherwise.
#   - A predicate (a condition for e2e_wait_until: e2e_ended, hid_serving,
#     program_runs, ...) answers by its exit status and may leave $rc/$out.
#   - A query (program_main_field, e2e_window_of, ...) echoes one value.
#   Helpers are named after their file: e2e_... here, hid_... in
#   hid_helpers.sh, program_..., editor_..., filter_..., input_...,
#   installer_...; names starting with _ are the harness's own workings,
#   not for tests.
#   Each helper file sources lib.sh and the helper files it uses itself, and
#   each file is read once however often it is sourced: a test sources the
#   files whose helpers it calls, in any order.
#
# Functions (all of them fail the test with a message when they cannot do
# their job, unless said otherwise):
#   e2e_start EXE [ARGS...]   start EXE (a name in ZENTARIC_BIN, or a path)
#                             under Wine in the background; sets $pid and
#                             $out (the file its output goes to). It is
#                             stopped by that pid when the script ends.
#   e2e_stop PID              stop one started program now (TERM, then KILL)
#   e2e_ended PID             predicate: process PID is gone
#   e2e_run [-t SECS] [-C DIR] EXE [ARGS...]
#                             run EXE under Wine to its end (default time-out
#                             60 s; 124 then), in the working folder DIR if
#                             given; $rc is its exit code, $out its output
#                             (shown by e2e_fail)
#   e2e_wait_until SECS CMD...  poll CMD until it succeeds; 1 on time-out
#                             (SECS may have a fraction: 0.5)
#   e2e_wait_line SECS FILE ERE wait until FILE has a line matching ERE
#   e2e_log_events LOG [ERE]  keylog's timed lines without the time, filtered
#   e2e_expect_events SECS LOG FILTER PATTERN...
#                             wait for as many events matching FILTER as
#                             PATTERNs, then require them to match one by one
#   e2e_expect_text NAME ACTUAL EXPECTED
#                             fail unless the two texts are the same, showing both
#   e2e_keylog_start LOGFILE  start keylog.exe, wait for its window, give it
#                             X focus; sets E2E_KEYLOG_WID, E2E_KEYLOG_PID and
#                             E2E_KEYLOG_FILE and echoes the X window id
#   e2e_press_until_arrives [-t SECS] [--new-keylog] LOG CODE ERE
#                             press X keycode CODE until keylog's LOG shows an
#                             event matching ERE after a press (default 30 s);
#                             1 on time-out, with what arrived printed
#   e2e_window_of PID ERE [SECS]  wait for a visible X window of started
#                             program PID whose title matches ERE; echo its id
#   e2e_focus WID             give X window WID the keyboard focus
#   e2e_pointer_to WID X Y    move the X pointer to X,Y inside window WID
#   e2e_key XKEYCODE...       press and release raw X keycodes (38 = "a")
#   e2e_key_down / e2e_key_up XKEYCODE...   one half of a key press
#   e2e_tap XKEYCODE          press and release, each edge held long enough
#                             for Wine to see it
#   e2e_screenshot NAME       the whole screen as $E2E_ARTEFACTS/NAME.png; echoes the path
#   e2e_xdotool ARGS...       xdotool ARGS, its complaints kept in the work folder
#                             (for what the functions above do not cover)
#   e2e_winpath PATH          the Wine (Z:\...) form of a Unix path
#   e2e_log MESSAGE           a line of the test's own account, with the time
#   e2e_now_us                microseconds since the epoch, for measured times
#   e2e_fail MESSAGE          fail the test: message, logs, non-zero exit
#   e2e_show_on_fail FILE     have e2e_fail print FILE too
#   e2e_on_exit FUNCTION      call FUNCTION at the end, after the programs stopped
#
# Every program is started with its output redirected to a file, so command
# substitution around e2e_keylog_start returns at once; the pids are recorded
# in the work folder too, so programs started inside $(...) are stopped as
# well.

# Read once: the helper files source this file themselves.
[[ -n ${_e2e_lib_sourced:-} ]] && return 0
_e2e_lib_sourced=1

set -euo pipefail

E2E_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# The script that was started, whichever file sourced this one.
E2E_NAME=$(basename "${BASH_SOURCE[-1]:-$0}" .sh)
ZENTARIC_SOURCE_DIR=${ZENTARIC_SOURCE_DIR:-$(cd "$E2E_LIB_DIR/../.." && pwd)}
ZENTARIC_WINE_RUN=${ZENTARIC_WINE_RUN:-$ZENTARIC_SOURCE_DIR/cmake/wine-run.sh}
if [[ -z ${ZENTARIC_BIN:-} ]]; then
  echo "$E2E_NAME: set ZENTARIC_BIN to the build tree's bin folder (see tests/e2e/README.md)" >&2
  exit 2
fi
ZENTARIC_BIN=$(cd "$ZENTARIC_BIN" && pwd)
WINE_ROOT=${WINE_ROOT:-$(dirname "$ZENTARIC_BIN")/wine}
# Under CTest's lanes (scripts/test.sh) the lane's own prefix and display.
source "$(dirname "$ZENTARIC_WINE_RUN")/lane.sh"
_e2e_lane_display=$(zentaric_lane_display "$WINE_ROOT")
WINE_ROOT=$(zentaric_lane_root "$WINE_ROOT")
[[ -n $_e2e_lane_display ]] && export DISPLAY=$_e2e_lane_display
mkdir -p "$WINE_ROOT"
WINE_ROOT=$(cd "$WINE_ROOT" && pwd)
# The prefix's drive C and its reg.exe, for the program's settings.
E2E_DRIVE_C=$WINE_ROOT/prefix/drive_c
E2E_REG_EXE=$E2E_DRIVE_C/windows/system32/reg.exe
E2E_ARTEFACTS=${ZENTARIC_E2E_ARTEFACTS:-$ZENTARIC_BIN/../artefacts/e2e}

# The dwExtraInfo our virtual-input and utility libraries put on what they
# inject, as keylog prints it (lower-case hex).
E2E_INJECTED_TAG=$(sed -nE 's/.*kInjectedInputTag = (0x[0-9A-Fa-f]+);.*/\1/p' \
  "$ZENTARIC_SOURCE_DIR/outside/input/injected_input_tag.h" | tr 'A-FX' 'a-fx')
if [[ -z $E2E_INJECTED_TAG ]]; then
  echo "$E2E_NAME: kInjectedInputTag not found in outside/input/injected_input_tag.h" >&2
  exit 2
fi

_e2e_show_files=()
_e2e_exit_hooks=()
_e2e_xvfb_pid=
_e2e_wm_state_pid=
_e2e_own_server=0
_e2e_failed=0
_e2e_seq=0
# What the last helper ran left (see the top of this file).
rc=0
out=
pid=
E2E_KEYLOG_WID=
E2E_KEYLOG_PID=
E2E_KEYLOG_FILE=

e2e_log() { printf '[%s %6ss] %s\n' "$E2E_NAME" "$(_e2e_elapsed)" "$*" >&2; }
# Microseconds since the epoch, from bash's own clock (no bc, no date).
e2e_now_us() { local t=$EPOCHREALTIME; echo "${t/[.,]/}"; }
_e2e_t0=$(e2e_now_us)
_e2e_elapsed() { local d=$(($(e2e_now_us) - _e2e_t0)); printf '%d.%02d' $((d / 1000000)) $((d % 1000000 / 10000)); }

# The start time of a process (field 22 of /proc/PID/stat), so a recorded pid
# that has ended and been reused by some other process is never signalled.
_e2e_start_time() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  # shellcheck disable=SC2086
  set -- $stat
  echo "${20}"
}

_e2e_alive() {
  local pid=$1 started=$2 stat state
  [[ $(_e2e_start_time "$pid") == "$started" ]] || return 1
  stat=$(cat "/proc/$pid/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  state=${stat%% *}
  [[ $state != Z && $state != X ]]
}

# Stop one recorded process: TERM (Wine ends the process), then KILL after a
# grace period; a child of ours is reaped so no zombie stays behind.
_e2e_stop_pid() {
  local pid=$1 started=$2 i
  if _e2e_alive "$pid" "$started"; then
    kill -TERM "$pid" 2>/dev/null || true
    for ((i = 0; i < 100; i++)); do
      _e2e_alive "$pid" "$started" || break
      sleep 0.05
    done
    if _e2e_alive "$pid" "$started"; then
      kill -KILL "$pid" 2>/dev/null || true
    fi
  fi
  wait "$pid" 2>/dev/null || true
}

e2e_stop() {
  local pid=$1 line started
  line=$(grep -E "^$pid " "$_e2e_pid_file" | tail -n 1) || true
  [[ -n $line ]] || return 0
  started=${line#* }
  _e2e_stop_pid "$pid" "$started"
}

# Process PID has ended (a zombie counts as ended).
e2e_ended() { [[ ! -e /proc/$1/status ]] || grep -q '^State:[[:space:]]*Z' "/proc/$1/status"; }

_e2e_stop_recorded() {
  local file=$1 pid started
  [[ -f $file ]] || return 0
  # Newest first: a program started later may depend on an earlier one.
  while read -r pid started; do
    [[ -n $pid ]] && _e2e_stop_pid "$pid" "$started"
  done < <(tac "$file")
}

_e2e_cleanup() {
  local status=$?
  trap - EXIT
  _e2e_stop_recorded "$_e2e_pid_file"
  local hook
  for hook in "${_e2e_exit_hooks[@]}"; do "$hook" || true; done
  if ((_e2e_own_server)); then
    bash "$ZENTARIC_WINE_RUN" --root "$WINE_ROOT" --stop-server || true
  fi
  local pid
  for pid in $_e2e_wm_state_pid $_e2e_xvfb_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  if ((status == 0 && !_e2e_keep_work)); then
    rm -rf "$E2E_WORK"
  elif ((status != 0)); then
    echo "$E2E_NAME: work folder kept: $E2E_WORK" >&2
  fi
  exit "$status"
}
_e2e_keep_work=1
if [[ -n ${ZENTARIC_E2E_WORK:-} ]]; then
  # A run that was killed (a CTest time-out) had no chance to stop its
  # programs: stop them now, by their recorded pids.
  _e2e_stop_recorded "$ZENTARIC_E2E_WORK/.started-pids"
  rm -rf "$ZENTARIC_E2E_WORK"
  mkdir -p "$ZENTARIC_E2E_WORK"
  E2E_WORK=$(cd "$ZENTARIC_E2E_WORK" && pwd)
else
  E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/zentaric-e2e.XXXXXX")
  _e2e_keep_work=0
fi
_e2e_pid_file=$E2E_WORK/.started-pids
: >"$_e2e_pid_file"
trap _e2e_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

e2e_show_on_fail() { _e2e_show_files+=("$1"); }
# Runs FUNCTION when the script ends, after the started programs are stopped:
# for what those programs started in turn.
e2e_on_exit() { _e2e_exit_hooks+=("$1"); }

e2e_fail() {
  local f
  ((_e2e_failed)) && exit 1
  _e2e_failed=1
  echo "$E2E_NAME: FAIL: $*" >&2
  for f in "${_e2e_show_files[@]}"; do
    [[ -f $f ]] || continue
    echo "---- $f (last 60 lines)" >&2
    tail -n 60 "$f" >&2
  done
  exit 1
}

# Poll a command until it succeeds; returns 1 on time-out and leaves the
# verdict to the caller (e2e_wait_until 20 test -s f || e2e_fail "...").
# SECS is whole or has a fraction ("2", "0.5").
e2e_wait_until() {
  local timeout=$1; shift
  [[ $timeout =~ ^([0-9]+)(\.([0-9]{1,6}))?$ ]] || e2e_fail "e2e_wait_until: not a number of seconds: $timeout"
  local fraction=${BASH_REMATCH[3]:-}000000
  local deadline=$(($(e2e_now_us) + 10#${BASH_REMATCH[1]} * 1000000 + 10#${fraction:0:6}))
  while true; do
    if "$@"; then return 0; fi
    (($(e2e_now_us) > deadline)) && return 1
    sleep 0.05
  done
}

e2e_wait_line() {
  local timeout=$1 file=$2 pattern=$3
  e2e_wait_until "$timeout" grep -qsE -- "$pattern" "$file"
}

# keylog's timed lines without their time, those matching ERE (all by default).
e2e_log_events() {
  local file=$1 pattern=${2:-}
  [[ -f $file ]] || return 0
  sed -nE 's/^[0-9]+ //p' "$file" | { if [[ -n $pattern ]]; then grep -E -- "$pattern" || true; else cat; fi; }
}

# Waits until the log has as many events matching FILTER as PATTERNs are
# given, then requires them to match the PATTERNs one by one (each an ERE,
# anchored at both ends). An event that should not be there shows as a
# difference as long as it arrives before the last expected one.
e2e_expect_events() {
  local timeout=$1 file=$2 filter=$3
  shift 3
  local expected=("$@") actual=() i
  _e2e_enough_events() { (($(e2e_log_events "$file" "$filter" | wc -l) >= ${#expected[@]})); }
  e2e_wait_until "$timeout" _e2e_enough_events || true
  mapfile -t actual < <(e2e_log_events "$file" "$filter")
  for ((i = 0; i < ${#expected[@]} || i < ${#actual[@]}; i++)); do
    if ((i >= ${#actual[@]})) || ((i >= ${#expected[@]})) || ! [[ ${actual[i]} =~ ^${expected[i]}$ ]]; then
      {
        echo "events matching '$filter' differ at #$((i + 1)):"
        for ((i = 0; i < ${#expected[@]} || i < ${#actual[@]}; i++)); do
          printf '  expected: %s\n  actual:   %s\n' "${expected[i]:-(nothing)}" "${actual[i]:-(nothing)}"
        done
      } >&2
      e2e_fail "unexpected events in $(basename "$file")"
    fi
  done
}

# Two texts that must be the same; both are shown when they differ.
e2e_expect_text() {
  local name=$1 actual=$2 expected=$3
  if [[ $actual != "$expected" ]]; then
    printf '%s:\n--- expected\n%s\n--- actual\n%s\n' "$name" "$expected" "$actual" >&2
    e2e_fail "$name"
  fi
}

_e2e_resolve_exe() {
  local exe=$1
  if [[ $exe != */* ]]; then
    exe=$ZENTARIC_BIN/$exe
  fi
  [[ -f $exe ]] || e2e_fail "no such program: $exe"
  echo "$exe"
}

# $out for the next program started: numbered in order, and named after the
# subshell too inside one (a $(...) or a background job), whose count the
# script's own never sees.
_e2e_next_out() {
  local exe=$1 n
  _e2e_seq=$((_e2e_seq + 1))
  n=$_e2e_seq
  [[ $BASHPID == "$$" ]] || n=$n-$BASHPID
  out=$E2E_WORK/$(basename "$exe" .exe).$n.out
}

e2e_start() {
  local exe started
  exe=$(_e2e_resolve_exe "$1") || exit 1
  shift
  _e2e_next_out "$exe"
  # wine-run.sh execs wine64, and the pid of "wine64 x.exe" is the real
  # process: this pid is the program itself.
  bash "$ZENTARIC_WINE_RUN" --root "$WINE_ROOT" -- "$exe" "$@" </dev/null >"$out" 2>&1 &
  pid=$!
  started=$(_e2e_start_time "$pid") || started=gone
  echo "$pid $started" >>"$_e2e_pid_file"
  e2e_show_on_fail "$out"
  e2e_log "started $(basename "$exe") $* (pid $pid)"
}

# Never fails by itself: the caller looks at $rc (e2e_run x.exe; ((rc == 0)) || e2e_fail ...).
e2e_run() {
  local timeout=60 dir= exe
  while [[ ${1:-} == -[tC] ]]; do
    case $1 in
      -t) timeout=$2 ;;
      -C) dir=$2 ;;
    esac
    shift 2
  done
  exe=$(_e2e_resolve_exe "$1") || exit 1
  shift
  [[ $exe == /* ]] || exe=$PWD/$exe
  [[ -z $dir || -d $dir ]] || e2e_fail "no folder $dir to run $(basename "$exe") in"
  _e2e_next_out "$exe"
  e2e_show_on_fail "$out"
  rc=0
  (
    [[ -z $dir ]] || cd "$dir"
    exec timeout -k 5 "$timeout" bash "$ZENTARIC_WINE_RUN" --root "$WINE_ROOT" -- "$exe" "$@"
  ) </dev/null >"$out" 2>&1 || rc=$?
  e2e_log "ran $(basename "$exe") $*${dir:+ in $dir} -> $rc"
  return 0
}

e2e_winpath() {
  local path=$1
  [[ $path == /* ]] || path=$PWD/$path
  echo "Z:${path//\//\\}"
}

e2e_xdotool() { xdotool "$@" 2>>"$E2E_WORK/xdotool.err"; }

# The visible X window of a started program (Wine sets _NET_WM_PID to the
# pid e2e_start gave) whose title matches ERE; echoes its X window id.
e2e_window_of() {
  local pid=$1 title=$2 timeout=${3:-30} wid_file=$E2E_WORK/.window-of
  _e2e_find_window() {
    local wid
    wid=$(e2e_xdotool search --all --onlyvisible --pid "$pid" --name "$title" | tail -n 1) || return 1
    [[ -n $wid ]] && echo "$wid" >"$wid_file"
  }
  e2e_wait_until "$timeout" _e2e_find_window || e2e_fail "no window '$title' of pid $pid"
  cat "$wid_file"
}

e2e_focus() {
  local wid=$1
  timeout 20 xdotool windowfocus --sync "$wid" 2>>"$E2E_WORK/xdotool.err" ||
    e2e_fail "could not give X focus to window $wid"
}

e2e_keylog_start() {
  local log=$1
  [[ $log == /* ]] || log=$PWD/$log
  rm -f "$log"
  e2e_start keylog.exe "$(e2e_winpath "$log")"
  E2E_KEYLOG_PID=$pid
  E2E_KEYLOG_FILE=$log
  e2e_show_on_fail "$log"
  e2e_wait_line 60 "$log" '^ready hwnd=' || e2e_fail "keylog did not show its window"
  E2E_KEYLOG_WID=$(e2e_window_of "$E2E_KEYLOG_PID" '^Zentaric keylog$')
  e2e_focus "$E2E_KEYLOG_WID"
  # Wine activates the window when the focus arrives; keylog logs that, so
  # nothing is sent before keylog is the foreground window on Wine's side.
  e2e_wait_line 30 "$log" '^[0-9]+ WM_SETFOCUS' || e2e_fail "keylog did not get the keyboard focus"
  # Wheel messages go to the window under the pointer, and the last test in
  # this lane may have left it anywhere.
  e2e_pointer_to "$E2E_KEYLOG_WID" 450 350
  e2e_log "keylog window $E2E_KEYLOG_WID"
  echo "$E2E_KEYLOG_WID"
}

e2e_pointer_to() {
  e2e_xdotool mousemove --window "$1" --sync "$2" "$3" || e2e_fail "could not move the pointer into window $1"
}

e2e_key() { e2e_xdotool key "$@" || e2e_fail "xdotool key $* failed"; }
e2e_key_down() { e2e_xdotool keydown "$@" || e2e_fail "xdotool keydown $* failed"; }
e2e_key_up() { e2e_xdotool keyup "$@" || e2e_fail "xdotool keyup $* failed"; }

# A tap too short for Wine to see both edges can be lost: each edge is held
# for 50 ms, which is the point of these sleeps, not a wait for something.
e2e_tap() {
  e2e_key_down "$1"
  sleep 0.05
  e2e_key_up "$1"
  sleep 0.05
}

# Presses X keycode CODE until keylog's log LOG shows an event matching ERE
# (as e2e_log_events gives it: no time) among what arrived after a press.
# For what the program makes of a key once it has had time to act: a table
# sent, a lock lifted. Each press is looked at once a key has come up in LOG
# after it (or a second has passed), so nothing of it arrives after the
# return; the log is kept whole. Returns 1 after SECS (30), with the key
# messages that arrived printed. --new-keylog starts a keylog of its own on
# LOG for the presses and stops it after them: Wine gives a window of
# another process no input again once a modal dialog of the program has had
# it, so a keylog started before such a dialog hears nothing after it.
e2e_press_until_arrives() {
  local timeout=30 new_keylog=0
  while [[ ${1:-} == -* ]]; do
    case $1 in
      -t) timeout=$2; shift 2 ;;
      --new-keylog) new_keylog=1; shift ;;
      *) e2e_fail "e2e_press_until_arrives: unknown option $1" ;;
    esac
  done
  local log=$1 code=$2 want=$3 first mark status=0
  ((new_keylog)) && e2e_keylog_start "$log" >/dev/null
  [[ -f $log ]] || e2e_fail "e2e_press_until_arrives: no keylog log $log"
  first=$(wc -l <"$log")
  _e2e_since_press() { tail -n +$((mark + 1)) "$log"; }
  _e2e_arrived() { _e2e_since_press | sed -nE 's/^[0-9]+ //p' | grep -qE -- "$want"; }
  _e2e_press_answered() { _e2e_since_press | grep -qE '^[0-9]+ WM_(SYS)?KEYUP '; }
  _e2e_press_once() {
    mark=$(wc -l <"$log")
    e2e_key "$code"
    e2e_wait_until 1 _e2e_press_answered || true
    _e2e_arrived
  }
  if ! e2e_wait_until "$timeout" _e2e_press_once; then
    status=1
    {
      echo "keycode $code pressed for $timeout s, and nothing matching '$want' came; keylog got:"
      tail -n +$((first + 1)) "$log" | grep -E '^[0-9]+ WM_(SYS)?KEY' | tail -n 24 | sed 's/^/  /'
    } >&2
  fi
  if ((new_keylog)); then e2e_stop "$E2E_KEYLOG_PID"; fi
  return "$status"
}

# The whole screen, for people to look at; echoes the picture's path.
e2e_screenshot() {
  local path=$E2E_ARTEFACTS/$1.png
  mkdir -p "$E2E_ARTEFACTS"
  import -display "$DISPLAY" -window root "$path" 2>>"$E2E_WORK/import.err" || e2e_fail "no screenshot $1"
  echo "$path"
}

# A private X server when none is given: -displayfd picks a free display.
_e2e_start_xvfb() {
  local fd_file=$E2E_WORK/.xvfb-display
  Xvfb -displayfd 3 -screen 0 "${ZENTARIC_E2E_SCREEN:-1280x1024x24}" -nolisten tcp 3>"$fd_file" </dev/null \
    >/dev/null 2>&1 &
  _e2e_xvfb_pid=$!
  _e2e_xvfb_ready() { [[ -s $fd_file ]] || { kill -0 "$_e2e_xvfb_pid" 2>/dev/null || return 2; return 1; }; }
  e2e_wait_until 30 _e2e_xvfb_ready || e2e_fail "Xvfb did not start"
  export DISPLAY=":$(tr -d '[:space:]' <"$fd_file")"
  unset XAUTHORITY
  e2e_log "private Xvfb on $DISPLAY (pid $_e2e_xvfb_pid)"
  # What a window manager would tell Wine of hidden and shown windows
  # (tools/wm_state, built by scripts/common.sh's build_wm_state), when given:
  # without it every box that closes costs two seconds.
  if [[ -n ${ZENTARIC_WM_STATE:-} ]]; then
    "$ZENTARIC_WM_STATE" >"$E2E_WORK/.wm_state.out" 2>&1 </dev/null &
    _e2e_wm_state_pid=$!
    _e2e_wm_state_ready() { grep -qx ready "$E2E_WORK/.wm_state.out"; }
    e2e_wait_until 30 _e2e_wm_state_ready || e2e_fail "wm_state did not start"
  fi
}

# The prefix's server: whoever started it (scripts/test.sh, a developer)
# stops it. Only a server this script starts is stopped at its end.
_e2e_ensure_server() {
  local rc=0
  if [[ ! -f $WINE_ROOT/prepared ]]; then
    # A prefix never booted has no server yet; wine-run.sh starts one (a
    # server started by hand in a bare prefix folder would spoil the boot).
    rc=0
  else
    (
      eval "$(bash "$ZENTARIC_WINE_RUN" --root "$WINE_ROOT" --env)"
      cd "$WINEPREFIX" && "$WINESERVER" -p </dev/null >/dev/null 2>&1
    ) || rc=$?
  fi
  if ((rc == 0)); then
    _e2e_own_server=1
    e2e_log "started a wine server for $WINE_ROOT (stopped at the end)"
  elif [[ -n $_e2e_xvfb_pid ]]; then
    e2e_log "warning: a wine server already runs for $WINE_ROOT; if it was started on another display, windows may not appear on $DISPLAY"
  fi
  # Prepares the prefix when needed and boots it quietly.
  bash "$ZENTARIC_WINE_RUN" --root "$WINE_ROOT" --start-server
}

if [[ -z ${DISPLAY:-} ]]; then
  _e2e_start_xvfb
fi
# Which lane, so a failure can be set beside what ran before it there.
e2e_log "lane $(zentaric_lane): prefix $WINE_ROOT, display $DISPLAY"
_e2e_ensure_server
