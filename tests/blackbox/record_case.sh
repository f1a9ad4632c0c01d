#!/usr/bin/env bash
# Writes what the program actually does on a case's input as the case's expected
# files: expected_stdout, expected_status (only when not 0) and expected_trace.
#
# Usage: record_case.sh BIN CASEDIR [--no-trace]
#
# The result is only what the program does today, not what it should do: READ
# every recorded byte against the documented dialogue (prompts, replies, trace
# lines) before committing the case, and fix by hand whatever is wrong. A
# recorded case that was not reviewed tests nothing.
# --no-trace records no expected_trace (for runs whose trace is not meant to be
# checked) and deletes one that is there.
# A case run in both dialogues (it has expected_stdout.console) is recorded
# twice: expected_stdout.console from input, expected_stdout.xboard from input
# after a first line "xboard"; the trace is recorded from the console run.
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ] || { [ $# -eq 3 ] && [ "$3" != --no-trace ]; }; then
  sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
BIN=$(realpath "$1")
CASE=$(realpath "$2")
TIMEOUT=${TEVRA_CASE_TIMEOUT:-120}

if [ -f "$CASE/expected_stdout.console" ]; then
  both=$(mktemp -d "${TMPDIR:-/tmp}/tevra-modes.XXXXXX")
  trap 'rm -rf "$both"' EXIT
  for mode in xboard console; do
    dir="$both/$mode"
    mkdir "$dir"
    for f in args faketime; do [ -f "$CASE/$f" ] && cp "$CASE/$f" "$dir/"; done
    { [ "$mode" = xboard ] && echo xboard; [ -f "$CASE/input" ] && cat "$CASE/input"; } > "$dir/input"
    "$0" "$BIN" "$dir" ${3:-} >/dev/null
    cp "$dir/expected_stdout" "$CASE/expected_stdout.$mode"
  done
  rm -f "$CASE/expected_status" "$CASE/expected_trace"
  for f in expected_status expected_trace; do [ -f "$dir/$f" ] && cp "$dir/$f" "$CASE/"; done
  echo "recorded $(basename "$CASE") in both dialogues. Now REVIEW the expected files by hand:"
  ls -l "$CASE"
  exit 0
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tevra-record.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/run"

args=()
[ -f "$CASE/args" ] && mapfile -t args < "$CASE/args"
prefix=()
if [ -f "$CASE/faketime" ]; then
  prefix=(faketime -f "$(head -n 1 "$CASE/faketime")")
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
fi
input=/dev/null
[ -f "$CASE/input" ] && input="$CASE/input"

set +e
(cd "$tmp/run" && exec timeout -k 5 "$TIMEOUT" "${prefix[@]}" "$BIN" "${args[@]}") \
  < "$input" > "$CASE/expected_stdout"
status=$?
set -e

if [ "$status" -eq 0 ]; then rm -f "$CASE/expected_status"; else echo "$status" > "$CASE/expected_status"; fi
if [ "${3:-}" = --no-trace ]; then
  rm -f "$CASE/expected_trace"
elif [ -f "$tmp/run/TEVRA016Debug.txt" ]; then
  cp "$tmp/run/TEVRA016Debug.txt" "$CASE/expected_trace"
else
  echo "warning: the run left no trace file; no expected_trace written" >&2
  rm -f "$CASE/expected_trace"
fi
echo "recorded $(basename "$CASE") (exit status $status). Now REVIEW the expected files by hand before committing:"
ls -l "$CASE"
