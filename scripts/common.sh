# Shared by scripts/test.sh and scripts/run.sh: what a fresh Debian 12 needs,
# and how each build tree is configured. Sourced, not run.

ZENTARIC_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ZENTARIC_BUILD=${ZENTARIC_BUILD:-$ZENTARIC_ROOT/build}
# Two cores here; more only when asked for.
ZENTARIC_JOBS=${ZENTARIC_JOBS:-2}
WINE_RUN=(bash "$ZENTARIC_ROOT/cmake/wine-run.sh")
WINE_ROOT=$ZENTARIC_BUILD/mingw/wine

# Each package for what it brings:
#   cmake ninja-build g++           native build (ASan/UBSan come with g++)
#   clang libclang-rt-14-dev        libFuzzer build
#   googletest                      sources MinGW builds GoogleTest from
#   libgtest-dev libbenchmark-dev   native GoogleTest, Google Benchmark
#   nlohmann-json3-dev              zpf's JSON
#   g++-mingw-w64-x86-64-posix      Windows build, posix threads
#   wine64                          runs the Windows tests
#   xvfb xauth xdotool imagemagick  display, input and screenshots for end-to-end tests
#   fonts-wqy-microhei              Chinese texts in Wine's dialogs
#   python3 python3-pil fonts-inter the skin generator (tools/skingen): Pillow and its font
#   nsis                            makensis: the setup file (installer/); the portable
#                                   archive needs no zip tool, CMake writes it
ZENTARIC_PACKAGES=(
  cmake ninja-build g++
  clang libclang-rt-14-dev
  googletest libgtest-dev libbenchmark-dev
  nlohmann-json3-dev
  g++-mingw-w64-x86-64-posix
  wine64
  xvfb xauth xdotool imagemagick libx11-dev
  fonts-wqy-microhei
  python3 python3-pil fonts-inter
  nsis
)

# The seconds since the script started show where a slow run spends its time.
say() { printf '== %s [%ds]\n' "$*" "$SECONDS"; }

# One apt-get update and one install, and only when something is missing, so
# a second run costs no network and no time.
install_missing() {
  local missing=() p
  for p in "${ZENTARIC_PACKAGES[@]}"; do
    if [[ $(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null) != installed ]]; then
      missing+=("$p")
    fi
  done
  [[ ${#missing[@]} -eq 0 ]] && return 0
  say "installing: ${missing[*]}"
  local sudo=()
  if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "need root to install: ${missing[*]}" >&2; return 1; }
    sudo=(sudo)
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

configure() {
  local tree=$1; shift
  cmake -S "$ZENTARIC_ROOT" -B "$ZENTARIC_BUILD/$tree" -G Ninja "$@" >"$ZENTARIC_BUILD/$tree.configure.log" 2>&1 || {
    cat "$ZENTARIC_BUILD/$tree.configure.log" >&2
    echo "configure of build/$tree failed" >&2
    return 1
  }
}

build() {
  local tree=$1; shift
  say "build/$tree"
  cmake --build "$ZENTARIC_BUILD/$tree" -j "$ZENTARIC_JOBS" "$@"
}

# tools/wm_state marks top-level windows withdrawn and normal as a window
# manager would, so Wine does not wait two seconds for that at every box,
# dialog and editor that closes or comes back (Xvfb has no manager). Built
# when missing or older than its source; prints its path.
build_wm_state() {
  local tool=$ZENTARIC_BUILD/tools/wm_state source=$ZENTARIC_ROOT/tools/wm_state/wm_state.cpp
  if [[ ! -x $tool || $source -nt $tool ]]; then
    mkdir -p "$(dirname "$tool")"
    g++ -std=c++20 -O2 -Wall -Wextra -Werror -o "$tool" "$source" -lX11 >&2
  fi
  echo "$tool"
}

configure_native() { configure native -DCMAKE_CXX_COMPILER=g++ -DZENTARIC_SANITIZE=ON; }
configure_tsan() { configure tsan -DCMAKE_CXX_COMPILER=g++ -DZENTARIC_TSAN_ONLY=ON; }
configure_fuzz() { configure fuzz -DCMAKE_CXX_COMPILER=clang++ -DZENTARIC_FUZZ_ONLY=ON; }
configure_mingw() { configure mingw -DCMAKE_TOOLCHAIN_FILE="$ZENTARIC_ROOT/cmake/toolchain-mingw64.cmake"; }

# The benches run on the end-to-end harness (tests/e2e/lib.sh, sourced after
# this): a private Xvfb, a wine server of their own, every program stopped
# by its pid, in a prefix (BENCH/wine) and a work folder (WORK, default
# BENCH/work) of their own, so the tests' prefix keeps its settings.
bench_harness_env() {
  local bench=$1 work=${2:-$1/work}
  export ZENTARIC_BIN=$ZENTARIC_BUILD/mingw/bin
  export WINE_ROOT=$bench/wine
  export ZENTARIC_E2E_WORK=$work
  export ZENTARIC_E2E_ARTEFACTS=$bench/artefacts
  export ZENTARIC_SOURCE_DIR=$ZENTARIC_ROOT
  export ZENTARIC_WINE_RUN=$ZENTARIC_ROOT/cmake/wine-run.sh
  unset DISPLAY
}
