#!/usr/bin/env bash
# One refusal case for a developer tool: runs TOOL ARGS... in this folder and
# checks that it exits with status 2, prints nothing on standard output (no
# "nodes" or "signature" line that could be taken for a result) and exactly one
# line on standard error that holds MESSAGE.
#
#   run_refusal.sh TOOL MESSAGE [ARGS...]
set -uo pipefail
tool=$1 message=$2
shift 2
cd "$(dirname "${BASH_SOURCE[0]}")"
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
"$tool" "$@" >"$out" 2>"$err"
status=$?
fail=0
[ "$status" -eq 2 ] || { echo "exit status $status, expected 2"; fail=1; }
[ -s "$out" ] && { echo "standard output not empty:"; head -n 5 "$out"; fail=1; }
lines=$(wc -l <"$err")
[ "$lines" -eq 1 ] || { echo "$lines lines on standard error, expected 1"; fail=1; }
grep -qF -- "$message" "$err" || { echo "standard error lacks: $message"; fail=1; }
if [ "$fail" -ne 0 ]; then
  echo "command: $(basename "$tool") $*"
  echo "standard error:"; cat "$err"
fi
exit "$fail"
