#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, address and undefined-behaviour
# sanitizers, -O2), replays each target's regression inputs and seeds, then
# fuzzes each target for a bounded time and prints one line of figures per
# target (inputs, rate, coverage).
#
# Usage: tests/fuzz/run_fuzz.sh [--build-only|--no-build] [SECONDS] [libFuzzer options...]
#   SECONDS per target, default 20. --build-only builds the targets and stops;
#   --no-build runs the targets built already (the suite builds them while
#   the other configurations run).
# Targets (TEVRA_FUZZ_TARGETS; default tevra-fuzz, tevra-fuzz-lettore,
# tevra-fuzz-uci, and tevra-fuzz-web when Boost is installed):
#   tevra-fuzz           the command loop, the program's searches capped at depth 3
#   tevra-fuzz-lettore   the input reader against a model of its rules
#   tevra-fuzz-uci       UCI command lines through the UCI session
#   tevra-fuzz-web       requests to the web server over loopback: host names,
#                        methods, paths, body framings, the token's path
#   tevra-fuzz-profondo  the command loop at the program's own depths, for long
#                        runs by hand (an input may take minutes)
# A long run by hand, in the background at low priority:
#   TEVRA_FUZZ_TARGETS=tevra-fuzz TEVRA_FUZZ_CORPUS=$HOME/corpus nice -n 19 tests/fuzz/run_fuzz.sh 3600
# Environment: TEVRA_FUZZ_BUILD_DIR (default build-fuzz); TEVRA_FUZZ_JOBS
# (compiler jobs, default 2); TEVRA_FUZZ_CORPUS (a
# folder to keep the corpora in between runs, one subfolder per target; default
# temporary ones); TEVRA_FUZZ_ARTIFACTS (default build-fuzz/artifacts).
# A crashing input is left there as crash-*: once the fault is mended, copy it
# into tests/fuzz/regressions/<ciclo|lettore|uci|web>/, which every run replays.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build_only=0 no_build=0
case ${1:-} in
  --build-only) build_only=1; shift ;;
  --no-build) no_build=1; shift ;;
esac
seconds=${1:-20}
shift || true
build=${TEVRA_FUZZ_BUILD_DIR:-$root/build-fuzz}
predefiniti="tevra-fuzz tevra-fuzz-lettore tevra-fuzz-uci"
if [ -f /usr/include/boost/beast.hpp ]; then
  predefiniti+=" tevra-fuzz-web"
else
  echo "tevra-fuzz-web skipped: Boost is not installed (./run-tests.sh installs it)" >&2
fi
read -r -a targets <<<"${TEVRA_FUZZ_TARGETS:-$predefiniti}"

if [ "$no_build" = 0 ]; then
  mkdir -p "$build"
  CXX=clang++ cmake -S "$root" -B "$build" -DTEVRA_FUZZ=ON -DBUILD_TESTING=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1" \
    >"$build/configure.log" 2>&1 ||
    { cat "$build/configure.log"; exit 1; }
  cmake --build "$build" -j"${TEVRA_FUZZ_JOBS:-2}" --target "${targets[@]}"
  [ "$build_only" = 1 ] && exit 0
fi
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

artifacts=${TEVRA_FUZZ_ARTIFACTS:-$build/artifacts}
mkdir -p "$artifacts"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tevra-fuzz.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

summary=()
for target in "${targets[@]}"; do
  # Per target: its folder of seeds and regressions, the longest input, the
  # time one input may take, and its schedule. An input of the command loop
  # touches thousands of counters; the entropic schedule's upkeep of their
  # frequencies took more time than the input itself, and the plain schedule
  # reaches the same coverage with twice the inputs. (The UCI target's time
  # goes elsewhere: there the two schedules run alike.)
  case $target in
    tevra-fuzz)          name=ciclo   max_len=256  timeout=60  schedule=-entropic=0 ;;
    tevra-fuzz-profondo) name=ciclo   max_len=256  timeout=600 schedule=-entropic=0 ;;
    tevra-fuzz-lettore)  name=lettore max_len=4096 timeout=10  schedule=-entropic=1 ;;
    tevra-fuzz-uci)      name=uci     max_len=256  timeout=60  schedule=-entropic=1 ;;
    tevra-fuzz-web)      name=web     max_len=512  timeout=60  schedule=-entropic=1 ;;
    *) echo "unknown fuzz target $target" >&2; exit 2 ;;
  esac
  fuzz=$build/$target

  # Every regression input and seed must run clean.
  inputs=()
  for f in "$here/regressions/$name"/* "$here/seeds/$name"/*; do
    [ -f "$f" ] && inputs+=("$f")
  done
  echo "== $target: ${#inputs[@]} regression inputs and seeds"
  if ! "$fuzz" -timeout="$timeout" "${inputs[@]}" >"$tmp/replay.log" 2>&1; then
    tail -n 40 "$tmp/replay.log"
    echo "FAIL: $target: a regression input or seed fails" >&2
    exit 1
  fi

  if [ "$seconds" -le 0 ]; then continue; fi
  corpus=$tmp/$target
  [ -n "${TEVRA_FUZZ_CORPUS:-}" ] && corpus=$TEVRA_FUZZ_CORPUS/$target
  mkdir -p "$corpus"
  cp -n "$here/seeds/$name"/* "$corpus"/
  echo "== $target: fuzzing for $seconds s"
  log=$tmp/$target.log
  status=0
  # One process per corpus: no rereading of its folder every second.
  "$fuzz" -max_total_time="$seconds" -timeout="$timeout" -report_slow_units=100000 \
    -max_len="$max_len" -rss_limit_mb=4096 -artifact_prefix="$artifacts/$target-" \
    "$schedule" -reload=0 -print_final_stats=1 "$@" "$corpus" >"$log" 2>&1 || status=$?
  grep -E '^(#[0-9]+[[:space:]]+(INITED|DONE)|==[0-9]+==ERROR|SUMMARY|stat::(number_of_executed_units|average_exec_per_sec))' "$log" || true
  runs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+)/\1/p' "$log" | tail -n 1)
  rate=$(sed -nE 's/^stat::average_exec_per_sec: *([0-9]+)/\1/p' "$log" | tail -n 1)
  cov=$(grep -E '^#[0-9]+[[:space:]]' "$log" | tail -n 1 | sed -nE 's/.*cov: ([0-9]+) ft: ([0-9]+) corp: ([0-9]+).*/cov \1, ft \2, corpus \3/p')
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log"
    echo "FAIL: $target found a fault; the input is in $artifacts" >&2
    exit 1
  fi
  summary+=("$target: ${runs:-?} inputs in $seconds s (${rate:-?}/s), ${cov:-coverage ?}, no fault")
done
for line in "${summary[@]}"; do echo "$line"; done
