#!/usr/bin/env bash
# The engine's benchmarks: profile activation and key event to first injected
# key. Builds build/bench optimised (no sanitizers) and runs them; arguments go
# to the benchmark program (e.g. --benchmark_filter=Activate).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing
mkdir -p "$ZENTARIC_BUILD"
configure bench -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release
build bench --target engine_bench
"$ZENTARIC_BUILD/bench/bin/engine_bench" "$@"
