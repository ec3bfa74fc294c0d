#!/usr/bin/env bash
# The long soak: the end-to-end soak (tests/e2e/soak_e2e.sh) with a day's
# worth of events, in its own prefix and work folder (build/soak/), on a
# private Xvfb. Prints the seed first and a table at the end, which it also
# writes to build/soak/soak_summary.md (the figures as JSON beside it, the
# run's logs in build/soak/work/). See
# README.md, "Soak".
#
#   bash scripts/soak.sh [EVENTS [SEED]]
#
# Or SOAK_EVENTS (50000) and SOAK_SEED (taken from the clock when not given;
# the same seed and count replay a run event for event). SOAK_SAMPLE_EVERY
# (25) events between samples.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

export SOAK_EVENTS=${1:-${SOAK_EVENTS:-50000}}
export SOAK_SEED=${2:-${SOAK_SEED:-$(date +%s)}}
export SOAK_SAMPLE_EVERY=${SOAK_SAMPLE_EVERY:-25}
[[ $SOAK_EVENTS =~ ^[0-9]+$ && $SOAK_SEED =~ ^[0-9]+$ ]] || { echo "usage: soak.sh [EVENTS [SEED]] (numbers)" >&2; exit 2; }
say "soak: seed $SOAK_SEED, $SOAK_EVENTS events (replay: bash scripts/soak.sh $SOAK_EVENTS $SOAK_SEED)"

install_missing
mkdir -p "$ZENTARIC_BUILD"
configure_mingw
build mingw --target Zentaric Velmarch kbsim zpf keylog winprobe soakprobe Parvex QbxHid Tollic KbFilter \
  filter_install_files zentaric_skin zentaric_help

wm_state=$(build_wm_state)

SOAK=$ZENTARIC_BUILD/soak
mkdir -p "$SOAK"
commit=$(git -C "$ZENTARIC_ROOT" rev-parse --short HEAD)
[[ -z $(git -C "$ZENTARIC_ROOT" status --porcelain --untracked-files=no) ]] || commit="$commit (with changes)"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
result=$SOAK/work/soak-result.json

# The harness of the end-to-end tests, in a prefix of its own, so the tests'
# prefix keeps its profiles and settings.
status=0
# The work folder is emptied at the start and kept at the end.
env -u DISPLAY ZENTARIC_BIN="$ZENTARIC_BUILD/mingw/bin" WINE_ROOT="$SOAK/wine" ZENTARIC_E2E_WORK="$SOAK/work" \
  ZENTARIC_E2E_ARTEFACTS="$SOAK/artefacts" ZENTARIC_SOURCE_DIR="$ZENTARIC_ROOT" \
  ZENTARIC_WINE_RUN="$ZENTARIC_ROOT/cmake/wine-run.sh" ZENTARIC_WM_STATE="$wm_state" \
  bash "$ZENTARIC_ROOT/tests/e2e/soak_e2e.sh" || status=$?
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

if [[ ! -f $result ]]; then
  # The driver wrote no result: the run broke off (its account is above).
  say "soak FAILED before its checks (seed $SOAK_SEED): see $SOAK/work"
  exit 1
fi
cp "$result" "$SOAK/soak_result.json"
wine_version=$(eval "$(bash "$ZENTARIC_ROOT/cmake/wine-run.sh" --root "$SOAK/wine" --env)" && "$ZENTARIC_WINE" --version) || wine_version=unknown
python3 "$ZENTARIC_ROOT/tests/e2e/soak_driver.py" summary "$result" "$SOAK/soak_summary.md" \
  --note "commit $commit; $wine_version; $(nproc) cores" \
  --note "load average before: $load_before; after: $load_after" || status=1
say "soak summary: $SOAK/soak_summary.md"
exit "$status"
