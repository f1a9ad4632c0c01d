#!/usr/bin/env bash
# The Debian packages of a build: cpack run twice gives the same bytes (file
# times from SOURCE_DATE_EPOCH); `tevra` holds the engines, their pages and
# registrations and the documents, `tevra-web` the server, its page and its
# documents, and suggests that very `tevra` (its page carries its own engine,
# so it depends on none); neither pulls in what it does not
# run (the web server's libraries stay out of tevra); lintian reports no error
# and no warning on either.
#
# Usage: packages_test.sh BUILD_DIR VERSION HAVE_WEB(0|1)
set -uo pipefail
build=$1 version=$2 have_web=$3

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tevra-packages.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail=0
report() { echo "FAIL: $*"; fail=1; }

arch=$(dpkg --print-architecture)
packages=(tevra)
[ "$have_web" = 1 ] && packages+=(tevra-web)

for run in one two; do
  if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/$run" >"$tmp/cpack.$run.log" 2>&1; then
    cat "$tmp/cpack.$run.log"; echo "FAIL: cpack"; exit 1
  fi
done
for p in "${packages[@]}"; do
  deb=$tmp/one/${p}_${version}_${arch}.deb
  [ -f "$deb" ] || { report "no package $(basename "$deb")"; continue; }
  cmp -s "$deb" "$tmp/two/$(basename "$deb")" || report "two builds of $(basename "$deb") differ"
done
ls "$tmp/one"/*.deb | sed 's|.*/||' | grep -vxF -f <(printf '%s\n' "${packages[@]/%/_${version}_${arch}.deb}") |
  while read -r extra; do report "unexpected package $extra"; done
[ "$fail" -ne 0 ] && exit 1

# --- What each package holds (files and links), nothing else -----------------
expected_tevra=(
  ./usr/games/tevra ./usr/games/tevra-uci
  ./usr/share/man/man6/tevra.6.gz ./usr/share/man/man6/tevra-uci.6.gz
  ./usr/share/games/plugins/xboard/tevra.eng ./usr/share/games/plugins/uci/tevra-uci.eng
  ./usr/share/doc/tevra/README.md ./usr/share/doc/tevra/changelog.gz ./usr/share/doc/tevra/copyright
)
expected_web=(
  ./usr/games/tevra-web ./usr/share/man/man6/tevra-web.6.gz
  ./usr/share/games/tevra/web/index.html ./usr/share/games/tevra/web/app.js
  ./usr/share/doc/tevra-web/changelog.gz ./usr/share/doc/tevra-web/copyright
)
check_contents() {  # PACKAGE ALLOWED_REGEX EXPECTED_FILES...
  local p=$1 allowed=$2; shift 2
  local deb=$tmp/one/${p}_${version}_${arch}.deb
  dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort >"$tmp/$p.files"
  for f in "$@"; do grep -qxF "$f" "$tmp/$p.files" || report "$p lacks $f"; done
  grep -vE "$allowed" "$tmp/$p.files" | while read -r f; do report "$p holds $f"; done
}
check_contents tevra '^\./usr/(games/tevra(-uci)?|share/man/man6/tevra(-uci)?\.6\.gz|share/games/plugins/(xboard/tevra|uci/tevra-uci)\.eng|share/doc/tevra/(README\.md|changelog\.gz|copyright))$' \
  "${expected_tevra[@]}"
if [ "$have_web" = 1 ]; then
  check_contents tevra-web '^\./usr/(games/tevra-web|share/man/man6/tevra-web\.6\.gz|share/games/tevra/web/.+|share/doc/tevra-web/(changelog\.gz|copyright))$' \
    "${expected_web[@]}"
fi

# --- Control fields -----------------------------------------------------------
deb=$tmp/one/tevra_${version}_${arch}.deb
depends=$(dpkg-deb -f "$deb" Depends)
echo "tevra: Depends: $depends"
for lib in libssl libbrotli zlib libcrypto; do
  [[ $depends == *"$lib"* ]] && report "tevra depends on $lib (a library of the web server)"
done
maintainer=$(dpkg-deb -f "$deb" Maintainer)
[[ $maintainer =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || report "maintainer '$maintainer' is no name and address"
if [ "$have_web" = 1 ]; then
  web_depends=$(dpkg-deb -f "$tmp/one/tevra-web_${version}_${arch}.deb" Depends)
  echo "tevra-web: Depends: $web_depends"
  [[ ", $web_depends," == *", tevra "* ]] && report "tevra-web depends on tevra, though its page carries the engine"
  web_suggests=$(dpkg-deb -f "$tmp/one/tevra-web_${version}_${arch}.deb" Suggests)
  [[ ", $web_suggests," == *", tevra (= $version),"* ]] || report "tevra-web does not suggest tevra (= $version)"
fi

# --- lintian: no error, no warning --------------------------------------------
if ! command -v lintian >/dev/null 2>&1; then
  report "lintian is not installed: run ./run-tests.sh, which installs it"
else
  for p in "${packages[@]}"; do
    lintian --no-cfg "$tmp/one/${p}_${version}_${arch}.deb" 2>&1 | grep -v "running with root privileges" >"$tmp/lintian.$p"
    sed "s/^/  lintian $p: /" "$tmp/lintian.$p"
    grep -qE '^[EW]: ' "$tmp/lintian.$p" && report "lintian finds errors or warnings in $p"
  done
fi

[ "$fail" -eq 0 ] && echo "ok: ${packages[*]} built twice alike, with the expected contents, clean under lintian"
exit "$fail"
