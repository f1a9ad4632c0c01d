#!/usr/bin/env bash
# A short match of tevra-uci against fairymax under the real xboard GUI, which
# loads a UCI engine (-fUCI) through Debian's polyglot adapter, headless under
# Xvfb, in xboard's match mode; run by hand:
#
#   tests/xboard/run_uci_match.sh [BIN] [GAMES]  (default build/tevra-uci, 2 games)
#
# Installs xboard, xvfb, polyglot and fairymax with apt-get when missing. The
# protocol log (xboard's debug file, with polyglot's side of the UCI dialogue),
# the games (PGN) and both engines' working directories stay in the output
# folder (TEVRA_MATCH_DIR, default a new /tmp/tevra-uci-match.*).
# Reports games played, results and any game ended by an illegal move, a crash
# or a protocol fault; exits non-zero on such a game, on a missing game, or when
# the match outlives TEVRA_MATCH_TIMEOUT seconds (default 1800).
#
# Time control 40 moves in 30 minutes; the program ignores the clock (fixed
# depth), fairymax gets a twentieth of it so that a game takes minutes.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

BIN=$(realpath "${1:-build/tevra-uci}")
GAMES=${2:-2}
TIMEOUT=${TEVRA_MATCH_TIMEOUT:-1800}
if [ ! -x "$BIN" ]; then echo "no program at $BIN: build it first (cmake -S . -B build && cmake --build build -j2 --target tevra-uci)" >&2; exit 2; fi

missing=()
[ -x /usr/games/xboard ] || missing+=(xboard)
command -v xvfb-run >/dev/null 2>&1 || missing+=(xvfb)
command -v xauth >/dev/null 2>&1 || missing+=(xauth)
[ -x /usr/games/fairymax ] || missing+=(fairymax)
[ -x /usr/games/polyglot ] || missing+=(polyglot)
. tests/xboard/installa_mancanti.sh
installa_mancanti "${missing[@]}"

OUT=${TEVRA_MATCH_DIR:-$(mktemp -d /tmp/tevra-uci-match.XXXXXX)}
mkdir -p "$OUT/tevra" "$OUT/fairymax"
PGN=$OUT/games.pgn
DEBUG=$OUT/xboard.debug
rm -f "$PGN" "$DEBUG"
echo "match: $BIN vs fairymax, $GAMES games, output in $OUT"

# xboard starts polyglot (its default adapter command) from the PATH.
export PATH=/usr/games:$PATH
# polyglot writes its own log of the UCI dialogue there.
LOG=$OUT/polyglot.log
# -xexit: no final popup, xboard quits when the match is over.
start=$(date +%s)
timeout -k 10 "$TIMEOUT" xvfb-run -a -s "-screen 0 1280x1024x24" \
  /usr/games/xboard \
    -fcp "$BIN" -fd "$OUT/tevra" -fUCI \
    -adapterCommand "polyglot -noini -log true -lf $LOG -ec \"%fcp\" -ed \"%fd\"" \
    -scp /usr/games/fairymax -sd "$OUT/fairymax" \
    -matchGames "$GAMES" -tc 30 -mps 40 -secondTimeOdds 20 -xponder \
    -adjudicateDrawMoves 150 -repeatsToDraw 3 \
    -debug -nameOfDebugFile "$DEBUG" -engineDebugOutput 1 \
    -saveGameFile "$PGN" -xexit -xpopup \
    </dev/null >"$OUT/xboard.out" 2>&1
status=$?
echo "xboard ended with status $status after $(( $(date +%s) - start )) s"

fail=0
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
  echo "FAIL: the match did not end within $TIMEOUT s"; fail=1
fi
played=0
[ -f "$PGN" ] && played=$(grep -c '^\[Result ' "$PGN")
echo "games played: $played of $GAMES"
[ "$played" -eq "$GAMES" ] || { echo "FAIL: games missing"; fail=1; }

if [ -f "$PGN" ]; then
  # Who played white and the result with xboard's reason, per game.
  awk '/^\[White /{w=$0; sub(/^\[White "/,"",w); sub(/"\]$/,"",w)}
       /^\[Black /{b=$0; sub(/^\[Black "/,"",b); sub(/"\]$/,"",b)}
       /^\[Result /{r=$0; sub(/^\[Result "/,"",r); sub(/"\]$/,"",r)}
       /^\[PlyCount /{p=$0; gsub(/[^0-9]/,"",p)}
       /\{[^}]*\} *(1-0|0-1|1\/2-1\/2|\*) *$/ {c=$0; sub(/^.*\{/,"",c); sub(/\}.*$/,"",c)
         n++; printf "  game %d: %s (white) vs %s (black): %s {%s}%s\n", n, w, b, r, c, (p!=""?", "p" plies":""); p=""}' "$PGN"
  # Results that mean a broken game rather than chess.
  bad=$(grep -Eio '\{[^}]*(illegal|invalid|crash|exited|terminat|disconnect|false|forfeit|protocol|unknown|error)[^}]*\}' "$PGN" | sort | uniq -c)
  if [ -n "$bad" ]; then echo "FAIL: games ended by a fault:"; echo "$bad"; fail=1; fi
  # Debian's fairymax 5.0b itself dies now and then right at the start of a
  # game (a segmentation fault, also when run alone): then run the match again.
  if grep -q 'Error writing to second chess program' "$PGN"; then
    echo "(fairymax, the second program, died: it does so now and then at start-up; run again)"
  fi
fi

if [ -f "$DEBUG" ]; then
  # xboard writes "Illegal move" for a move it refused from an engine.
  illegal=$(grep -Ei 'illegal move|bad move|engine.*(crash|exited|died)|broken pipe' "$DEBUG" | head -n 10)
  if [ -n "$illegal" ]; then echo "FAIL: the protocol log shows:"; echo "$illegal"; fail=1; fi
  # What tevra-uci said besides its moves: a refusal of a move xboard passed on
  # would show as "info string illegal move".
  echo "info strings from tevra-uci:"
  grep -hoE 'info string .*' "$DEBUG" ${LOG:+"$LOG"} 2>/dev/null | sort | uniq -c | sed 's/^/  /'
  if grep -hqE 'info string (illegal|malformed) move' "$DEBUG" "$LOG" 2>/dev/null; then echo "FAIL: tevra-uci refused a move"; fail=1; fi
else
  echo "FAIL: no protocol log at $DEBUG"; fail=1
fi

[ "$fail" -eq 0 ] && echo "match OK" || echo "match FAILED (see $OUT)"
exit "$fail"
