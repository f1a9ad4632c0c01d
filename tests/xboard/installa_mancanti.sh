# Sourced by the scripts that run xboard by hand: installs the Debian packages
# named in the arguments, as root or through sudo; nothing when there are none.
installa_mancanti() {
  [ $# -gt 0 ] || return 0
  echo "installing $*"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq && "${sudo[@]}" apt-get install -y -qq --no-install-recommends "$@" >/dev/null \
    || { echo "could not install $*" >&2; exit 1; }
}
