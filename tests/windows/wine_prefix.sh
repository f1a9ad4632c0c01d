#!/usr/bin/env bash
# The build's wine prefix for the Windows tests.
#   wine_prefix.sh start PREFIX WINE WINESERVER   makes the prefix when missing
#                                                 and keeps a wineserver running
#   wine_prefix.sh stop  PREFIX WINE WINESERVER   stops that wineserver
set -uo pipefail
action=$1 prefix=$2 wine=$3 wineserver=$4
export WINEPREFIX=$prefix WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES='mscoree,mshtml=' DISPLAY=
case $action in
  start)
    if [ ! -f "$prefix/system.reg" ]; then
      echo "making the wine prefix $prefix (once per build folder)"
      "$wine" wineboot --init </dev/null >/dev/null 2>&1 || { echo "wineboot failed" >&2; exit 1; }
      # Until the prefix is written out: a program started before would
      # update it itself (and hang under faketime).
      "$wineserver" --wait </dev/null >/dev/null 2>&1
    fi
    # A server left by an interrupted run gives way to ours.
    "$wineserver" --kill </dev/null >/dev/null 2>&1
    # Persistent until stopped: the programs' starts do not pay for its start.
    # Its streams closed, or the test runner would wait for it to end.
    "$wineserver" --persistent </dev/null >/dev/null 2>&1 || { echo "wineserver did not start" >&2; exit 1; }
    # One program started with the real clock: whatever the prefix still
    # wants done at a start is done here, not in a test.
    "$wine" cmd /c exit </dev/null >/dev/null 2>&1 || { echo "wine cannot start a program" >&2; exit 1; }
    echo "wineserver running for $prefix"
    ;;
  stop)
    "$wineserver" --kill
    ;;
  *) echo "usage: $0 start|stop PREFIX WINE WINESERVER" >&2; exit 2 ;;
esac
