#!/usr/bin/env bash
# A match of the program against another engine under the real xboard GUI,
# headless under Xvfb, in xboard's match mode (colours alternate every game);
# run by hand, it is not part of the suite:
#
#   tests/xboard/run_match.sh [-o OPPONENT] [BIN] [GAMES]
#     OPPONENT  fairymax (default), hoichess, phalanx, or all (each in turn)
#     BIN       the program (default build/tevra); GAMES per opponent (default 2)
#
# Installs xboard, xvfb and the opponents with apt-get when missing. Each
# opponent's protocol log (xboard's debug file), games (PGN) and both engines'
# working directories stay in OUT/OPPONENT (OUT: TEVRA_MATCH_DIR, default a new
# /tmp/tevra-match.*). Prints one line per game (colours, result, how it ended)
# and the program's wins, draws and losses; exits non-zero on a game ended by an
# illegal move, a crash or a protocol fault, on a game without a result, on a
# missing game, or when a match outlives TEVRA_MATCH_TIMEOUT seconds (default
# 3600).
#
# Time control 40 moves in 30 minutes. The program ignores the clock (fixed
# depth); the opponent gets 1/TEVRA_MATCH_ODDS of it (default 15: 2 minutes per
# 40 moves), ample for a real engine, short enough that a game takes minutes.
# Run it niced on a shared machine: nice -n 19 tests/xboard/run_match.sh -o all . 10
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

OPPONENT=${TEVRA_MATCH_OPPONENT:-fairymax}
if [ "${1:-}" = "-o" ]; then OPPONENT=${2:-}; shift 2; fi
BIN=${1:-build/tevra}
[ "$BIN" = . ] && BIN=build/tevra
BIN=$(realpath "$BIN")
GAMES=${2:-2}
TIMEOUT=${TEVRA_MATCH_TIMEOUT:-3600}
ODDS=${TEVRA_MATCH_ODDS:-15}
if [ ! -x "$BIN" ]; then echo "no program at $BIN: build it first (cmake -S . -B build && cmake --build build -j2)" >&2; exit 2; fi

# The engine command line for each opponent; it speaks protocol 2.
opponent_command() {
  case $1 in
    fairymax) echo /usr/games/fairymax ;;
    hoichess) echo "/usr/games/hoichess --xboard" ;;
    # Learning off: every game starts from the same engine, and no file is written.
    phalanx)  echo "/usr/games/phalanx -l-" ;;
    *) return 1 ;;
  esac
}
case $OPPONENT in
  all) OPPONENTS=(fairymax hoichess phalanx) ;;
  *) opponent_command "$OPPONENT" >/dev/null || { echo "unknown opponent '$OPPONENT': fairymax, hoichess, phalanx or all" >&2; exit 2; }
     OPPONENTS=("$OPPONENT") ;;
esac

missing=()
[ -x /usr/games/xboard ] || missing+=(xboard)
command -v xvfb-run >/dev/null 2>&1 || missing+=(xvfb)
command -v xauth >/dev/null 2>&1 || missing+=(xauth)
for o in "${OPPONENTS[@]}"; do [ -x "/usr/games/$o" ] || missing+=("$o"); done
. tests/xboard/installa_mancanti.sh
installa_mancanti "${missing[@]}"

OUT=${TEVRA_MATCH_DIR:-$(mktemp -d /tmp/tevra-match.XXXXXX)}

# One match against $1; sets fail=1 on a fault and adds to the totals.
fail=0 total_w=0 total_d=0 total_l=0
play_match() {
  local opp=$1 dir=$OUT/$1 cmd
  cmd=$(opponent_command "$opp")
  mkdir -p "$dir/tevra" "$dir/$opp" "$dir/home"
  local pgn=$dir/games.pgn debug=$dir/xboard.debug
  rm -f "$pgn" "$debug"
  echo "== match: $BIN vs $opp ($cmd), $GAMES games, output in $dir"

  # Protocol 1 for the program: it knows no "protover"/"feature" exchange.
  # -xexit: no final popup, xboard quits when the match is over. A HOME of its
  # own keeps xboard's settings file out of the user's and other runs'.
  local start status
  start=$(date +%s)
  HOME=$dir/home timeout -k 10 "$TIMEOUT" xvfb-run -a -s "-screen 0 1280x1024x24" \
    /usr/games/xboard \
      -fcp "$BIN" -fd "$dir/tevra" -firstProtocolVersion 1 \
      -scp "$cmd" -sd "$dir/$opp" \
      -matchGames "$GAMES" -tc 30 -mps 40 -secondTimeOdds "$ODDS" -xponder \
      -adjudicateDrawMoves 150 -repeatsToDraw 3 \
      -debug -nameOfDebugFile "$debug" -engineDebugOutput 1 \
      -saveGameFile "$pgn" -xexit -xpopup -saveSettingsOnExit false \
      </dev/null >"$dir/xboard.out" 2>&1
  status=$?
  echo "xboard ended with status $status after $(( $(date +%s) - start )) s"

  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "FAIL: the match did not end within $TIMEOUT s"; fail=1
  fi
  local played=0
  [ -f "$pgn" ] && played=$(grep -c '^\[Result ' "$pgn")
  echo "games played: $played of $GAMES"
  [ "$played" -eq "$GAMES" ] || { echo "FAIL: games missing"; fail=1; }

  if [ -f "$pgn" ]; then
    # Per game: colours, result, xboard's reason and length; then the program's
    # score. The program is the engine whose name holds "tevra".
    local summary
    summary=$(awk '
      function tag(s) { sub(/^\[[A-Za-z]+ "/, "", s); sub(/"\]$/, "", s); return s }
      /^\[White /    { w = tag($0) }
      /^\[Black /    { b = tag($0) }
      /^\[Result /   { r = tag($0) }
      !/^\[/ { t = t " " $0 }
      /(1-0|0-1|1\/2-1\/2|\*) *$/ && !/^\[/ {
        c = ""
        if (match(t, /\{[^}]*\} *(1-0|0-1|1\/2-1\/2|\*) *$/)) { c = substr(t, RSTART); sub(/^\{/, "", c); sub(/\}.*$/, "", c) }
        # Plies: the move text without comments, move numbers and the result.
        gsub(/\{[^}]*\}/, " ", t); k = split(t, m, /[ \t]+/); p = 0
        for (i = 1; i <= k; i++) if (m[i] != "" && m[i] !~ /^[0-9]+\.+$/ && m[i] !~ /^(1-0|0-1|1\/2-1\/2|\*)$/) p++
        t = ""
        n++
        tw = tolower(w) ~ /tevra/
        if (r == "1/2-1/2") { o = "draw"; d++ }
        else if (r == "*") { o = "NO RESULT"; u++ }
        else if ((r == "1-0") == tw) { o = "win"; v++ }
        else { o = "loss"; l++ }
        printf "  game %2d: program %-5s %s vs %s: %s {%s}, %d plies -> program %s\n", n, (tw ? "white" : "black"), w, b, r, c, p, o
      }
      END { printf "SCORE %d %d %d %d\n", v, d, l, u }' "$pgn")
    grep -v '^SCORE' <<<"$summary"
    local v d l u
    read -r _ v d l u < <(grep '^SCORE' <<<"$summary")
    echo "program: $v wins, $d draws, $l losses against $opp"
    total_w=$((total_w + v)) total_d=$((total_d + d)) total_l=$((total_l + l))
    [ "$u" -eq 0 ] || { echo "FAIL: $u games without a result"; fail=1; }
    # Results that mean a broken game rather than chess.
    local bad
    bad=$(grep -Eio '\{[^}]*(illegal|invalid|crash|exited|terminat|disconnect|false|forfeit|protocol|unknown|error)[^}]*\}' "$pgn" | sort | uniq -c)
    if [ -n "$bad" ]; then echo "FAIL: games ended by a fault:"; echo "$bad"; fail=1; fi
  fi

  if [ -f "$debug" ]; then
    # xboard writes "Illegal move" for a move it refused from an engine, and an
    # engine answers "Illegal move" to a move it refuses. Phalanx also answers
    # it to protocol words it does not know ("computer"): those hold no square.
    local illegal refused
    illegal=$(grep -Ei 'illegal move.*[a-h][1-8]|bad move|engine.*(crash|exited|died)|broken pipe' "$debug" | head -n 10)
    if [ -n "$illegal" ]; then echo "FAIL: the protocol log shows:"; echo "$illegal"; fail=1; fi
    local words
    words=$(grep -Ei 'illegal move' "$debug" | grep -Eiv 'illegal move.*[a-h][1-8]' | sed -E 's/^[0-9]+ //' | sort | uniq -c)
    [ -n "$words" ] && { echo "protocol words the opponent refused (harmless):"; sed 's/^/  /' <<<"$words"; }
    # Words the program refused: protocol commands it does not use are harmless,
    # a move among them means it refused a legal move that xboard passed on.
    refused=$(grep -E '^[0-9]+ <first *: Error \(unknown command\)' "$debug" | sed -E 's/.*Error \(unknown command\): //')
    echo "words the program refused (protocol commands it does not use):"
    [ -n "$refused" ] && sort <<<"$refused" | uniq -c | sed 's/^/  /'
    if grep -Eq '^[a-h][1-8][a-h][1-8]' <<<"$refused"; then echo "FAIL: the program refused a move"; fail=1; fi
  else
    echo "FAIL: no protocol log at $debug"; fail=1
  fi
}

for o in "${OPPONENTS[@]}"; do play_match "$o"; done
echo "program in total: $total_w wins, $total_d draws, $total_l losses"
[ "$fail" -eq 0 ] && echo "match OK" || echo "match FAILED (see $OUT)"
exit "$fail"
