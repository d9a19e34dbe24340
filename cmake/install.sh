#!/bin/sh
# Installs a build under a prefix and takes it away again, as GNU packages'
# make install and make uninstall do: the uninstall with the same prefix and
# DESTDIR removes what the install put there, whatever was installed
# elsewhere in between, and touches nothing else.
#   install.sh install BUILD PREFIX    (below $DESTDIR, if set)
#   install.sh uninstall PREFIX        (below $DESTDIR, if set)
# The install keeps its record under the prefix, in RECORD below: the files
# of CMake's install_manifest.txt and each directory it had to make, as
# whole paths with DESTDIR in front. Nothing stays in the build folder, from
# which another user may install later.
set -eu
RECORD=share/postfix-nortation-calc/installed

usage() {
  echo "usage: install.sh install BUILD PREFIX | uninstall PREFIX" >&2
  echo "       (both below \$DESTDIR, if set)" >&2
  exit 2
}

# The directories above FILE that are not there yet, deepest first.
missing_dirs() {
  dir=${1%/*}
  while [ -n "$dir" ] && [ ! -d "$dir" ]; do
    printf 'd %s\n' "$dir"
    dir=${dir%/*}
  done
}

# Whether this user may make or change PATH: the nearest folder that is
# there, PATH or one above it, is writable.
writable() {
  dir=$1
  while [ ! -e "$dir" ]; do dir=${dir%/*}; done
  [ -w "${dir:-/}" ]
}

# install BUILD PREFIX: CMake's install, and the record of what it did.
install_build() {
  case $2 in /*) ;; *) echo "install.sh: the prefix must be a whole path: $2" >&2; exit 2 ;; esac
  build=$1 root=${DESTDIR:-}$2 record=${DESTDIR:-}$2/$RECORD
  writable "$root" || {
    echo "cannot install under $root: as root, sudo make install, or with" \
      "prefix=\$HOME/.local" >&2
    exit 1
  }
  # A scratch install first tells which directories the real one will make.
  stage=$(mktemp -d)
  trap 'rm -rf "$stage"' EXIT
  rm -f "$build/install_manifest.txt"  # perhaps another user's
  DESTDIR=$stage cmake --install "$build" --prefix "$2" >/dev/null
  made=$stage/made
  { (cd "$stage$2" && find . ! -type d) | while IFS= read -r f; do
      missing_dirs "$root/${f#./}"
    done
    missing_dirs "$record"
    # Directories an earlier install made are still its to remove.
    [ ! -f "$record" ] || grep '^d ' "$record" || true
  } >"$made"
  DESTDIR=${DESTDIR:-} cmake --install "$build" --prefix "$2" || {
    echo "cannot install under $root: as root, or with prefix=\$HOME/.local" >&2
    exit 1
  }
  mkdir -p "${record%/*}"
  { sort -u "$made"
    # CMake lists the files without DESTDIR, and no newline after the last.
    while IFS= read -r f || [ -n "$f" ]; do
      printf 'f %s\n' "${DESTDIR:-}$f"
    done <"$build/install_manifest.txt"
    printf 'f %s\n' "$record"
  } >"$record.new"
  mv "$record.new" "$record"
  rm -f "$build/install_manifest.txt"
}

# uninstall PREFIX: the files of the record, then its directories once they
# are empty, deepest first.
uninstall_prefix() {
  record=${DESTDIR:-}$1/$RECORD
  if [ ! -f "$record" ]; then
    echo "nothing installed under ${DESTDIR:-}$1 by make install" >&2
    exit 1
  fi
  writable "${record%/*}" || {
    echo "cannot remove what make install put under ${DESTDIR:-}$1: as" \
      "root, sudo make uninstall" >&2
    exit 1
  }
  dirs=$(grep '^d ' "$record" | sort -r) || true  # the record goes first
  grep '^f ' "$record" | while IFS= read -r line; do
    rm -f -- "${line#f }"
  done
  printf '%s\n' "$dirs" | while IFS= read -r line; do
    [ -z "$line" ] || rmdir -- "${line#d }" 2>/dev/null || true
  done
}

case ${1:-} in
install) [ $# = 3 ] || usage; install_build "$2" "$3" ;;
uninstall) [ $# = 2 ] || usage; uninstall_prefix "$2" ;;
*) usage ;;
esac
