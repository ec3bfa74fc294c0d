#!/usr/bin/env bash
# A user's day, short: a seeded random mix of physical keys (passing,
# remapped, a macro, a multimedia key, Copy; taps, long presses, overlaps,
# double taps), G-keys in both banks, profile switches from the menu and the
# buttons, Apply, the default restore, an import, session locks and the key
# editor opened and cancelled, every question box answered, for
# SOAK_EVENTS (2,000) events after a warm-up. Then every make keylog saw has
# its break, no key is down, the program answers and keeps the keyboard in
# software-controlled mode, and its memory, GDI and USER objects and handles
# are flat. tests/e2e/soak_driver.py drives it (and `plan` lists a seed's
# events); scripts/soak.sh is the long run. SOAK_SEED replays a run.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/hid_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/program_helpers.sh"

SOAK_SEED=${SOAK_SEED:-20270103}
SOAK_EVENTS=${SOAK_EVENTS:-2000}
SOAK_SAMPLE_EVERY=${SOAK_SAMPLE_EVERY:-25}
e2e_log "seed $SOAK_SEED, $SOAK_EVENTS events"

# The three profiles differ in what Q, W, E, R, A and S do and in the
# G-keys; each source of keys has letters of its own (macros G H J K L,
# replacements B T X Z), so two sources never share a key and keylog's
# makes and breaks pair up per key. G-key records carry their own code in
# aux, except macros, whose aux is the cycle count.
macros='"macros": [
  {"id": 1, "name": "gh", "play_mode": 0, "actions": [
    {"delay": 20, "code": 34, "transition": 0}, {"delay": 20, "code": 34, "transition": 1},
    {"delay": 20, "code": 35, "transition": 0}, {"delay": 0, "code": 35, "transition": 1}]},
  {"id": 2, "name": "jk", "play_mode": 0, "actions": [
    {"delay": 15, "code": 36, "transition": 0}, {"delay": 15, "code": 36, "transition": 1},
    {"delay": 15, "code": 37, "transition": 0}, {"delay": 0, "code": 37, "transition": 1}]},
  {"id": 3, "name": "long", "play_mode": 0, "actions": [
    '"$(for i in 1 2 3 4 5 6 7 8; do printf '{"delay": 30, "code": 38, "transition": 0}, {"delay": 60, "code": 38, "transition": 1}%s' "$([[ $i == 8 ]] || echo ', ')"; done)"']}
]'
one='{"assignments": [
  {"index": 16, "type": 2, "aux": 0, "value": 48},
  {"index": 17, "type": 7, "aux": 0, "value": 6},
  {"index": 18, "type": 8, "aux": 0, "value": 4},
  {"index": 19, "type": 4, "aux": 1, "value": 2},
  {"index": 256, "type": 4, "aux": 1, "value": 1},
  {"index": 257, "type": 4, "aux": 1, "value": 3},
  {"index": 258, "type": 2, "aux": 771, "value": 20},
  {"index": 259, "type": 7, "aux": 772, "value": 7},
  {"index": 265, "type": 4, "aux": 1, "value": 2},
  {"index": 266, "type": 7, "aux": 4866, "value": 5}
], '"$macros"'}'
two='{"assignments": [
  {"index": 16, "type": 1, "aux": 0, "value": 0},
  {"index": 17, "type": 4, "aux": 1, "value": 2},
  {"index": 18, "type": 2, "aux": 0, "value": 44},
  {"index": 19, "type": 7, "aux": 0, "value": 6},
  {"index": 30, "type": 2, "aux": 0, "value": 45},
  {"index": 31, "type": 8, "aux": 0, "value": 6},
  {"index": 256, "type": 4, "aux": 1, "value": 3},
  {"index": 257, "type": 4, "aux": 1, "value": 1},
  {"index": 258, "type": 7, "aux": 771, "value": 7},
  {"index": 265, "type": 4, "aux": 1, "value": 1}
], '"$macros"'}'
three='{"assignments": [{"index": 256, "type": 4, "aux": 1, "value": 1}], '"$macros"'}'

program_reset
program_profile_from_json "$one" 1
program_profile_from_json "$two" 2
program_profile_from_json "$three" 3
# What the import brings in: the first two profiles as they began, so that
# restored defaults do not leave the rest of the day without remapped keys.
profiles=$E2E_WORK/profiles
mkdir -p "$profiles"
cp "$PROGRAM_PROFILES/\$Profile1" "$profiles/import-one.zpf"
cp "$PROGRAM_PROFILES/\$Profile2" "$profiles/import-two.zpf"

hid_kbsim_serve
program_start /Start
hid_expect_status 'mode: software-controlled' "start-up"
log=$E2E_WORK/keylog.log
e2e_keylog_start "$log" >/dev/null

result=$E2E_WORK/soak-result.json
python3 "$E2E_LIB_DIR/soak_driver.py" run --seed "$SOAK_SEED" --events "$SOAK_EVENTS" \
  --bin "$ZENTARIC_BIN" --wine-run "$ZENTARIC_WINE_RUN" --wine-root "$WINE_ROOT" --work "$E2E_WORK" \
  --keylog "$log" --keylog-wid "$E2E_KEYLOG_WID" --program-pid "$PROGRAM_PID" --profiles "$profiles" \
  --sample-every "$SOAK_SAMPLE_EVERY" --result "$result" ${SOAK_SCRIPT:+--script "$SOAK_SCRIPT"} ||
  e2e_fail "the soak failed (seed $SOAK_SEED; the driver's account is above; events.log in $E2E_WORK)"

# The run was the seed's plan, event for event: the seed replays it.
# SOAK_SCRIPT (a file of events, one a line) runs those instead, to pin a
# failure down.
if [[ -n ${SOAK_SCRIPT:-} ]]; then
  e2e_log "the events of $SOAK_SCRIPT were run, not the seed's"
else
  python3 "$E2E_LIB_DIR/soak_driver.py" plan --seed "$SOAK_SEED" --events "$SOAK_EVENTS" >"$E2E_WORK/plan.txt"
  sed -nE 's/^ *[0-9.]+ #[0-9]+ //p' "$E2E_WORK/events.log" | cmp -s - "$E2E_WORK/plan.txt" ||
    e2e_fail "the events run are not the plan of seed $SOAK_SEED (events.log against plan.txt)"
fi

hid_expect_status 'mode: software-controlled' "after the soak"
program_kill
hid_expect_status 'mode: stand-alone' "after /Kill"
