#!/usr/bin/env bash
# Builds the command-loop fuzz target with clang (libFuzzer, address and
# undefined-behaviour sanitizers), replays the regression inputs and the seeds,
# then fuzzes for a bounded time.
#
# Usage: tests/fuzz/run_fuzz.sh [SECONDS] [libFuzzer options...]
#   SECONDS defaults to 45. A long run: tests/fuzz/run_fuzz.sh 3600 -jobs=2 -workers=2
# Environment: TEVRA_FUZZ_BINARY (a tevra-fuzz already built: no build here),
# TEVRA_FUZZ_BUILD_DIR (default build-fuzz), TEVRA_FUZZ_CORPUS (a corpus folder
# to keep between runs; default a temporary one).
# A crashing input is left as crash-* in build-fuzz/artifacts/ (or
# TEVRA_FUZZ_ARTIFACTS): copy it into tests/fuzz/regressions/ once the fault is
# mended.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:-45}
shift || true
build=${TEVRA_FUZZ_BUILD_DIR:-$root/build-fuzz}

fuzz=${TEVRA_FUZZ_BINARY:-}
if [ -z "$fuzz" ]; then
  mkdir -p "$build"
  CXX=clang++ cmake -S "$root" -B "$build" -DTEVRA_FUZZ=ON -DBUILD_TESTING=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
    >"$build/configure.log" 2>&1 ||
    { cat "$build/configure.log"; exit 1; }
  cmake --build "$build" -j2 --target tevra-fuzz
  fuzz=$build/tevra-fuzz
fi
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

# Every regression input and seed must run clean.
inputs=()
for f in "$here"/regressions/* "$here"/seeds/*; do
  [ -f "$f" ] && [ "$(basename "$f")" != .keep ] && inputs+=("$f")
done
"$fuzz" -timeout=300 "${inputs[@]}"

corpus=${TEVRA_FUZZ_CORPUS:-}
if [ -z "$corpus" ]; then
  corpus=$(mktemp -d "${TMPDIR:-/tmp}/tevra-fuzz.XXXXXX")
  trap 'rm -rf "$corpus"' EXIT
fi
mkdir -p "$corpus"
cp -n "$here"/seeds/* "$corpus"/
artifacts=${TEVRA_FUZZ_ARTIFACTS:-$root/build-fuzz/artifacts}
mkdir -p "$artifacts"
# Searches are long under the sanitizers: a generous per-input limit, and slow
# inputs are no finding.
"$fuzz" -max_total_time="$seconds" -timeout=300 -report_slow_units=100000 -max_len=256 \
  -rss_limit_mb=4096 -artifact_prefix="$artifacts/" -print_final_stats=1 "$@" "$corpus"
