#!/usr/bin/env bash
# The Windows ZIP built by cpack from the cross build: tevra.exe, tevra-uci.exe,
# README.md, LICENSE and WINDOWS.txt (CR LF lines) in one folder, nothing else.
#
# Usage: zip_test.sh BUILD_DIR VERSION
set -uo pipefail
build=$1 version=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tevra-zip.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
if ! cpack -G ZIP --config "$build/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1; then
  cat "$tmp/cpack.log"; echo "FAIL: cpack"; exit 1
fi
name=tevra-$version-windows-x86_64
zip=$tmp/$name.zip
[ -f "$zip" ] || { echo "FAIL: no $name.zip"; ls "$tmp"; exit 1; }
mkdir "$tmp/unpacked"
(cd "$tmp/unpacked" && cmake -E tar xf "$zip") || { echo "FAIL: the ZIP does not unpack"; exit 1; }
fail=0
actual=$(cd "$tmp/unpacked" && find . -type f | sort | tr '\n' ' ')
expected=$(printf "./$name/%s\n" LICENSE README.md WINDOWS.txt tevra-uci.exe tevra.exe | sort | tr '\n' ' ')
[ "$actual" = "$expected" ] || { echo "FAIL: the ZIP holds: $actual; expected: $expected"; fail=1; }
note=$tmp/unpacked/$name/WINDOWS.txt
if [ -f "$note" ]; then
  lines=$(wc -l <"$note")
  [ "$(grep -c $'\r$' "$note")" = "$lines" ] || { echo "FAIL: WINDOWS.txt has lines without CR LF"; fail=1; }
fi
for exe in tevra tevra-uci; do
  head -c 2 "$tmp/unpacked/$name/$exe.exe" | grep -q MZ || { echo "FAIL: $exe.exe is no Windows program"; fail=1; }
done
[ "$fail" -eq 0 ] && echo "ok: $name.zip holds the two programs and the three documents"
exit "$fail"
