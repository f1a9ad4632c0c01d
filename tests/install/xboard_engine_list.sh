#!/usr/bin/env bash
# By hand, after installing the package (or `cmake --install` into /usr or
# /usr/local): starts xboard headless under Xvfb with a new, private settings
# file, so that it reads the engine registrations of the system
# (share/games/plugins/{xboard,uci}/*.eng) as on its first run, quits it
# (Ctrl-Q, which saves the settings), and prints the engine list it saved.
# Exits non-zero unless the list offers tevra, and tevra-uci as a UCI engine
# when that is registered.
#
#   tests/install/xboard_engine_list.sh
#
# Installs xboard, xvfb, xauth and xdotool with apt-get when missing. The
# user's own ~/.xboardrc is not written (xboard still reads it, through the
# system settings: an engine listed there already proves nothing, and the
# script says so).
set -uo pipefail

missing=()
[ -x /usr/games/xboard ] || missing+=(xboard)
command -v xvfb-run >/dev/null 2>&1 || missing+=(xvfb)
command -v xauth >/dev/null 2>&1 || missing+=(xauth)
command -v xdotool >/dev/null 2>&1 || missing+=(xdotool)
. "$(dirname "${BASH_SOURCE[0]}")/../xboard/installa_mancanti.sh"
installa_mancanti "${missing[@]}"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tevra-xboard.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
settings=$tmp/xboardrc

cat >"$tmp/session.sh" <<EOF
#!/usr/bin/env bash
/usr/games/xboard -ncp -xpopup -settingsFile "$settings" -saveSettingsFile "$settings" \
  >"$tmp/xboard.out" 2>&1 &
pid=\$!
win=\$(xdotool search --sync --onlyvisible --name XBoard | head -n 1)
sleep 1
xdotool key --window "\$win" ctrl+q
for _ in \$(seq 1 50); do kill -0 \$pid 2>/dev/null || break; sleep 0.2; done
kill \$pid 2>/dev/null
wait \$pid
EOF
chmod +x "$tmp/session.sh"
timeout -k 5 60 xvfb-run -a -s "-screen 0 1024x768x24" "$tmp/session.sh" 2>/dev/null

if [ ! -f "$settings" ]; then
  echo "FAIL: xboard saved no settings"; cat "$tmp/xboard.out"; exit 1
fi
list=$(sed -n '/^-firstChessProgramNames {/,/^}/p' "$settings")
echo "xboard's engine list:"
echo "$list" | sed 's/^/  /'

fail=0
own=$(getent passwd "$(id -u)" | cut -d: -f6)/.xboardrc
if [ -f "$own" ] && grep -Eq '^tevra(-uci)?( |$)' "$own"; then
  echo "note: $own already lists tevra, so the list below may not come from the registrations"
fi
echo "$list" | grep -Eq '^(-firstChessProgramNames \{)?tevra$' || { echo "FAIL: tevra is not in the list"; fail=1; }
for dir in /usr/share/games/plugins/uci /usr/local/share/games/plugins/uci; do
  if [ -f "$dir/tevra-uci.eng" ]; then
    echo "$list" | grep -Eq '^(-firstChessProgramNames \{)?tevra-uci -fUCI$' ||
      { echo "FAIL: tevra-uci is not in the list as a UCI engine"; fail=1; }
    break
  fi
done
[ "$fail" -eq 0 ] && echo "ok: xboard offers the registered engines"
exit "$fail"
