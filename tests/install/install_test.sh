#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed programs
# from another folder, as a user would after `cmake --install`:
#   - the prefix holds the built programs, their manual pages and xboard
#     registrations, the page of tevra-web, the README, and nothing else;
#   - tevra: the help/quit dialogue in both dialogues, byte for byte;
#   - tevra-uci (when built): uci -> uciok, isready -> readyok;
#   - tevra-web (when built): serves its page from the installed data folder
#     (a mark added to the installed copy shows up);
#   - the uninstall script removes every file and the program's own folders.
#
# Usage: install_test.sh --cmake CMAKE --build DIR --source DIR
#          --bindir REL --datadir REL --mandir REL --docdir REL
#          --uci 0|1 --web 0|1
# (the relative install folders and whether each front end is a target of the
# build; CMake passes them).
set -uo pipefail

while [ $# -gt 1 ]; do
  case $1 in
    --cmake) CMAKE=$2 ;; --build) BUILD=$2 ;; --source) SOURCE=$2 ;;
    --bindir) BINDIR=$2 ;; --datadir) DATADIR=$2 ;; --mandir) MANDIR=$2 ;;
    --docdir) DOCDIR=$2 ;; --uci) HAVE_UCI=$2 ;; --web) HAVE_WEB=$2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
  shift 2
done
TIMEOUT=${TEVRA_INSTALL_TIMEOUT:-30}

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tevra-install.XXXXXX")
server_pid= copier_pid=
stop_server() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null; fi
  if [ -n "$copier_pid" ]; then wait "$copier_pid" 2>/dev/null; fi
  server_pid= copier_pid=
}
cleanup() {
  stop_server
  rm -rf "$tmp"
}
trap cleanup EXIT
prefix=$tmp/prefix
mkdir -p "$tmp/elsewhere"

fail=0
report() { echo "FAIL: $*"; fail=1; }

if ! "$CMAKE" --install "$BUILD" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
  cat "$tmp/install.log"
  echo "FAIL: cmake --install"; exit 1
fi

# --- What the prefix holds ---------------------------------------------------
programs=(tevra)
[ "$HAVE_UCI" = 1 ] && programs+=(tevra-uci)
[ "$HAVE_WEB" = 1 ] && programs+=(tevra-web)
for program in tevra tevra-uci tevra-web; do
  built=0
  for p in "${programs[@]}"; do [ "$p" = "$program" ] && built=1; done
  if [ "$built" = 1 ]; then
    [ -x "$prefix/$BINDIR/$program" ] || report "$program is built but not installed in $BINDIR"
    [ -f "$prefix/$MANDIR/man6/$program.6.gz" ] || report "no manual page $program(6)"
  else
    [ -e "$prefix/$BINDIR/$program" ] && report "$program is installed but not built"
    echo "skip: $program is not built"
  fi
done
[ -f "$prefix/$DATADIR/plugins/xboard/tevra.eng" ] || report "no xboard registration tevra.eng"
if [ "$HAVE_UCI" = 1 ]; then
  [ -f "$prefix/$DATADIR/plugins/uci/tevra-uci.eng" ] || report "no xboard registration tevra-uci.eng (UCI)"
fi
[ -f "$prefix/$DOCDIR/README.md" ] || report "no README in $DOCDIR"
[ -f "$prefix/$DOCDIR/copyright" ] || report "no copyright file in $DOCDIR"
if [ "$HAVE_WEB" = 1 ]; then
  [ -f "$prefix/$(dirname "$DOCDIR")/tevra-web/copyright" ] || report "no copyright file for tevra-web"
fi

# Everything installed is one of these; tools, tests and libraries are not.
allowed="^($BINDIR/(tevra|tevra-uci|tevra-web)"
allowed+="|$MANDIR/man6/tevra(-uci|-web)?\.6\.gz"
allowed+="|$DATADIR/plugins/xboard/tevra\.eng|$DATADIR/plugins/uci/tevra-uci\.eng"
allowed+="|$DATADIR/tevra/web/.+|$DOCDIR/(README\.md|changelog\.gz|copyright)"
allowed+="|$(dirname "$DOCDIR")/tevra-web/(changelog\.gz|copyright))$"
while IFS= read -r file; do
  rel=${file#"$prefix"/}
  [[ $rel =~ $allowed ]] || report "installed but not part of the program: $rel"
done < <(find "$prefix" -type f -o -type l)

# --- tevra: the help/quit dialogue from another folder, in both dialogues ------
case_dir=$SOURCE/tests/blackbox/cases/help_quit
for mode in console xboard; do
  rm -f "$tmp/elsewhere/TEVRA016Debug.txt"
  { [ "$mode" = xboard ] && echo xboard; cat "$case_dir/input"; } |
    (cd "$tmp/elsewhere" && timeout -k 5 "$TIMEOUT" "$prefix/$BINDIR/tevra") >"$tmp/tevra.out" 2>"$tmp/tevra.err"
  status=$?
  [ "$status" -eq 0 ] || report "tevra ($mode) ended with status $status"
  if ! cmp -s "$case_dir/expected_stdout.$mode" "$tmp/tevra.out"; then
    report "the installed tevra's help/quit dialogue ($mode) differs"
    diff -u --label expected --label actual -a "$case_dir/expected_stdout.$mode" "$tmp/tevra.out" | head -n 40
  fi
  [ -f "$tmp/elsewhere/TEVRA016Debug.txt" ] || report "tevra ($mode) made no trace file in its working folder"
done

# --- tevra-uci: uci -> uciok, isready -> readyok ------------------------------
# As a GUI does: each command once the answer to the one before has come.
if [ "$HAVE_UCI" = 1 ]; then
  cd "$tmp/elsewhere"
  coproc UCI { exec timeout -k 5 "$TIMEOUT" "$prefix/$BINDIR/tevra-uci" 2>"$tmp/uci.err"; }
  cd - >/dev/null
  uci_pid=$UCI_PID
  await() {  # reads the program's lines until one equals $1
    local line
    while IFS= read -r -t "$TIMEOUT" line <&"${UCI[0]}"; do
      echo "$line" >>"$tmp/uci.out"
      [ "$line" = "$1" ] && return 0
    done
    return 1
  }
  echo uci >&"${UCI[1]}"
  await uciok || report "tevra-uci did not answer uciok"
  echo isready >&"${UCI[1]}"
  await readyok || report "tevra-uci did not answer readyok"
  echo quit >&"${UCI[1]}"
  wait "$uci_pid"
  status=$?
  [ "$status" -eq 0 ] || report "tevra-uci ended with status $status"
  if [ "$fail" -ne 0 ]; then touch "$tmp/uci.out"; sed 's/^/  tevra-uci: /' "$tmp/uci.out" "$tmp/uci.err"; fi
fi

# --- tevra-web: the page from the installed data folder -------------------
if [ "$HAVE_WEB" = 1 ]; then
  page=$prefix/$DATADIR/tevra/web/index.html
  mark="<!-- installed copy $$ -->"
  if [ ! -f "$page" ]; then
    report "no page at $page"
  else
    echo "$mark" >>"$page"
    # Its lines read as they come, until the one with its address (or its
    # end); the rest is copied on, so that the server never waits on a pipe.
    mkfifo "$tmp/web.fifo"
    (cd "$tmp/elsewhere" && exec "$prefix/$BINDIR/tevra-web" --port 0) >"$tmp/web.fifo" 2>"$tmp/web.err" &
    server_pid=$!
    exec 8<"$tmp/web.fifo"
    url=
    while [ -z "$url" ] && IFS= read -r -t "$TIMEOUT" line <&8; do
      echo "$line" >>"$tmp/web.out"
      url=$(grep -o 'http://127\.0\.0\.1:[0-9]*/' <<<"$line" | head -n 1)
    done
    cat <&8 >>"$tmp/web.out" 2>/dev/null &
    copier_pid=$!
    exec 8<&-
    if [ -z "$url" ]; then
      report "tevra-web printed no address"
      sed 's/^/  tevra-web: /' "$tmp/web.out" "$tmp/web.err"
    else
      # node is there for the suite's other tests; its fetch does the HTTP.
      timeout -k 5 "$TIMEOUT" node --input-type=module - "$url" "$mark" >"$tmp/fetch.out" 2>&1 <<'EOF'
const [url, mark] = process.argv.slice(2);
const page = await fetch(url);
const text = await page.text();
if (page.status !== 200 || !text.includes(mark))
  throw new Error(`GET / answered ${page.status} without the installed page's mark`);
console.log('page served from the installed folder');
EOF
      if [ $? -ne 0 ]; then
        report "tevra-web from the installed folder"
        sed 's/^/  /' "$tmp/fetch.out"
        sed 's/^/  tevra-web: /' "$tmp/web.out" "$tmp/web.err"
      else
        cat "$tmp/fetch.out"
      fi
    fi
  fi
fi

# --- The uninstall target's script takes it all back --------------------------
stop_server
share=$(dirname "$MANDIR")
keep="$prefix;$prefix/$BINDIR;$prefix/$share;$prefix/$MANDIR"
if ! (cd "$BUILD" && "$CMAKE" -DPREFIX="$prefix" "-DKEEP=$keep" -P "$SOURCE/cmake/Uninstall.cmake") >"$tmp/uninstall.log" 2>&1; then
  report "uninstall"; cat "$tmp/uninstall.log"
fi
# Left: only the common folders, empty.
left=$(cd "$prefix" && find . -mindepth 1 | sed 's|^\./||' | grep -vxF -e "$BINDIR" -e "$share" -e "$MANDIR")
[ -z "$left" ] || report "left behind by the uninstall: $(echo $left)"

[ "$fail" -eq 0 ] && echo "ok: the installed programs run from another folder, and uninstall removes them"
exit "$fail"
