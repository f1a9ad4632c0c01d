#!/usr/bin/env bash
# One black-box case: run the program once on the case's stdin script in a fresh
# empty working directory and compare stdout, the exit status and (when the case
# has expected_trace) the trace file byte for byte.
#
# Usage: run_case.sh BIN CASEDIR
#
# CASEDIR holds:
#   input            stdin for the run (absent: no input at all)
#   expected_stdout  exact bytes of standard output
#   expected_status  exit status (default 0)
#   expected_trace   exact bytes of TEVRA016Debug.txt (empty file: the trace
#                    must exist and be empty; absent: not checked)
#   args             command-line arguments, one per line (optional)
#   faketime         a date for faketime, e.g. "2024-03-01 12:00:00": the
#                    calendar clock stands still there, so the random pick among
#                    equal moves repeats (optional)
# A case run in both dialogues holds expected_stdout.console and
# expected_stdout.xboard instead of expected_stdout: it runs twice, on input as
# it is and on input after a first line "xboard"; the other files serve both.
# Environment: TEVRA_CASE_TIMEOUT (seconds, default 120).
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BIN CASEDIR" >&2
  exit 2
fi
BIN=$(realpath "$1")
CASE=$(realpath "$2")
TRACE_NAME=TEVRA016Debug.txt
TIMEOUT=${TEVRA_CASE_TIMEOUT:-120}

if [ ! -x "$BIN" ]; then echo "no program at $BIN" >&2; exit 2; fi

if [ -f "$CASE/expected_stdout.console" ]; then
  both=$(mktemp -d "${TMPDIR:-/tmp}/tevra-modes.XXXXXX")
  trap 'rm -rf "$both"' EXIT
  fail=0
  for mode in console xboard; do
    dir="$both/$(basename "$CASE").$mode"
    mkdir "$dir"
    for f in args faketime expected_status expected_trace; do
      [ -f "$CASE/$f" ] && cp "$CASE/$f" "$dir/"
    done
    cp "$CASE/expected_stdout.$mode" "$dir/expected_stdout"
    { [ "$mode" = xboard ] && echo xboard; [ -f "$CASE/input" ] && cat "$CASE/input"; } > "$dir/input"
    "$0" "$BIN" "$dir" || fail=1
  done
  exit "$fail"
fi
if [ ! -f "$CASE/expected_stdout" ]; then echo "$CASE has no expected_stdout" >&2; exit 2; fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tevra-case.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/run"   # the program's working directory, empty but for what it writes

args=()
if [ -f "$CASE/args" ]; then mapfile -t args < "$CASE/args"; fi

prefix=()
if [ -f "$CASE/faketime" ]; then
  if ! command -v faketime >/dev/null 2>&1; then
    echo "faketime is not installed: run ./run-tests.sh once (it installs it)" >&2
    exit 2
  fi
  prefix=(faketime -f "$(head -n 1 "$CASE/faketime")")
  # libfaketime is preloaded ahead of the sanitizer runtime in a sanitized build.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
fi

input=/dev/null
[ -f "$CASE/input" ] && input="$CASE/input"

(cd "$tmp/run" && exec timeout -k 5 "$TIMEOUT" "${prefix[@]}" "$BIN" "${args[@]}") \
  < "$input" > "$tmp/stdout" 2> "$tmp/stderr"
status=$?

fail=0
report() { echo "FAIL [$(basename "$CASE")]: $*"; fail=1; }

# Shows where two byte streams part: a unified diff of the text, and the bytes
# around the first difference (the text may hold non-UTF-8 bytes or no final
# line end, which diff alone hides).
show_diff() {
  local expected=$1 actual=$2
  diff -u --label expected --label actual -a "$expected" "$actual" | head -n 80
  local first
  first=$(cmp "$expected" "$actual" 2>/dev/null | awk '{print $5}' | tr -d ,)
  if [ -n "$first" ]; then
    local from=$(( first > 32 ? first - 32 : 1 ))
    echo "first differing byte: $first; bytes from $from:"
    echo "  expected:"; tail -c +"$from" "$expected" | head -c 96 | od -An -c | sed 's/^/    /'
    echo "  actual:";   tail -c +"$from" "$actual"   | head -c 96 | od -An -c | sed 's/^/    /'
  else
    # cmp found no differing byte: one is a prefix of the other.
    echo "sizes: expected $(wc -c < "$expected"), actual $(wc -c < "$actual") bytes"
  fi
}

expected_status=0
[ -f "$CASE/expected_status" ] && expected_status=$(tr -d '[:space:]' < "$CASE/expected_status")
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
  report "timed out after ${TIMEOUT}s"
elif [ "$status" != "$expected_status" ]; then
  report "exit status $status, expected $expected_status"
fi

if ! cmp -s "$CASE/expected_stdout" "$tmp/stdout"; then
  report "stdout differs"
  show_diff "$CASE/expected_stdout" "$tmp/stdout"
fi

if [ -f "$CASE/expected_trace" ]; then
  if [ ! -f "$tmp/run/$TRACE_NAME" ]; then
    report "the trace file $TRACE_NAME was not created"
  elif ! cmp -s "$CASE/expected_trace" "$tmp/run/$TRACE_NAME"; then
    report "trace file differs"
    show_diff "$CASE/expected_trace" "$tmp/run/$TRACE_NAME"
  fi
fi

if [ "$fail" -ne 0 ] && [ -s "$tmp/stderr" ]; then
  echo "stderr of the run:"; head -n 40 "$tmp/stderr" | sed 's/^/  /'
fi
[ "$fail" -eq 0 ] && echo "ok [$(basename "$CASE")]"
exit "$fail"
