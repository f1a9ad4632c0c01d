#!/usr/bin/env bash
# The whole test suite: installs what the tests need, builds the Release
# configuration in build/ and runs every test there, then does the same with
# the address and undefined-behaviour sanitizers in build-asan/, cross-builds
# the Windows programs in build-windows/ and runs their tests under wine, and fuzzes the
# command loop, the input reader, the UCI session and the web server's requests
# for a bounded time each (clang's libFuzzer, in build-fuzz/).
# Exits non-zero if any stage failed.
#
# Environment:
#   TEVRA_BUILD_DIR, TEVRA_ASAN_BUILD_DIR  build directories (default build, build-asan)
#   TEVRA_WINDOWS_BUILD_DIR                the Windows cross build (default build-windows)
#   TEVRA_ASAN_SELFPLAY_PLIES              plies per self-play game under the
#                                          sanitizers (default 20; Release plays 40)
#   TEVRA_FUZZ_SECONDS                     length of the bounded fuzz run per target (default 15)
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

BUILD_DIR=${TEVRA_BUILD_DIR:-build}
ASAN_BUILD_DIR=${TEVRA_ASAN_BUILD_DIR:-build-asan}
ASAN_PLIES=${TEVRA_ASAN_SELFPLAY_PLIES:-20}
JOBS=2
export DEBIAN_FRONTEND=noninteractive

start=$(date +%s)
stage() { printf '\n==== [%3ss] %s ====\n' "$(( $(date +%s) - start ))" "$*"; }
failed=()

# --- What the tests need, installed only when missing -----------------------
# Debian packages: the build, the tests' tools, and tevra-web's libraries and
# Debian's chromium; then the npm packages of the self-play and web tests.
stage "checking tools"
missing=()
command -v cmake    >/dev/null 2>&1 || missing+=(cmake)
command -v g++      >/dev/null 2>&1 || missing+=(g++)
command -v make     >/dev/null 2>&1 || missing+=(make)
command -v faketime >/dev/null 2>&1 || missing+=(faketime)
command -v node     >/dev/null 2>&1 || missing+=(nodejs)
command -v npm      >/dev/null 2>&1 || missing+=(npm)
command -v em++     >/dev/null 2>&1 || missing+=(emscripten)
command -v clang++  >/dev/null 2>&1 || missing+=(clang)
compgen -G '/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a' >/dev/null ||
  missing+=(libclang-rt-14-dev)
compgen -G '/usr/lib/*/cmake/GTest/GTestConfig.cmake' >/dev/null ||
  compgen -G '/usr/lib/cmake/GTest/GTestConfig.cmake' >/dev/null || missing+=(libgtest-dev)
[ -f /usr/include/boost/beast.hpp ]    || missing+=(libboost-dev)
[ -f /usr/include/nlohmann/json.hpp ]  || missing+=(nlohmann-json3-dev)
command -v pkg-config >/dev/null 2>&1  || missing+=(pkg-config)
[ -x /usr/bin/chromium ]               || missing+=(chromium)
# The packages' checks, and the Windows cross build run under wine.
command -v lintian  >/dev/null 2>&1 || missing+=(lintian)
command -v hardening-check >/dev/null 2>&1 || missing+=(devscripts)
command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 || missing+=(g++-mingw-w64-x86-64-posix)
command -v wine     >/dev/null 2>&1 || missing+=(wine wine64)
if [ ${#missing[@]} -gt 0 ]; then
  stage "installing ${missing[*]}"
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  if ! { "${sudo[@]}" apt-get update -qq && "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; }; then
    echo "could not install ${missing[*]}" >&2
    exit 1
  fi
fi

# npm ci in a test folder, unless its packages are installed and up to date.
npm_install() {
  local dir=$1 marker=$2
  if [ ! -f "$dir/node_modules/$marker/package.json" ] ||
     [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error) || { echo "npm ci in $dir failed" >&2; exit 1; }
  else
    echo "$dir: already installed"
  fi
}
stage "npm packages: chess.js for the self-play tests; chess.js and playwright-core for tevra-web's"
npm_install tests/selfplay chess.js
npm_install tests/web playwright-core

# --- One configuration: configure, build, run every test ---------------------
run_config() {
  local name=$1 dir=$2; shift 2
  stage "$name: configure ($dir)"
  mkdir -p "$dir"
  if ! cmake -S . -B "$dir" "$@" >"$dir/configure.log" 2>&1; then
    cat "$dir/configure.log"; failed+=("$name configure"); return
  fi
  stage "$name: build"
  if ! cmake --build "$dir" -j"$JOBS"; then failed+=("$name build"); return; fi
  stage "$name: ctest"
  (cd "$dir" && ctest -j"$JOBS" --output-on-failure) || failed+=("$name tests")
}

export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
run_config Release "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DTEVRA_SELFPLAY_PLIES=40
# -O1 -g: line numbers in the reports, and it compiles faster than -O2.
run_config Sanitizers "$ASAN_BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DTEVRA_SANITIZE=ON \
  -DTEVRA_SELFPLAY_PLIES="$ASAN_PLIES" -DTEVRA_UCI_PLIES="$ASAN_PLIES"

# Windows: tevra.exe, tevra-uci.exe and the tools cross-built with mingw-w64 and
# run under wine (its prefix is made once in build-windows/wineprefix and kept).
run_config Windows "${TEVRA_WINDOWS_BUILD_DIR:-build-windows}" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake

# libFuzzer needs clang: a build of its own (the engine and the fuzz targets only).
stage "Fuzz: command loop, input reader, UCI session, web requests: regressions and a bounded run each (build-fuzz)"
tests/fuzz/run_fuzz.sh "${TEVRA_FUZZ_SECONDS:-15}" || failed+=("fuzz")

stage "done"
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all stages passed"
