#!/bin/sh
# Installs a build and takes it away again, leaving nothing behind and
# touching nothing else.
#   install.sh install BUILD PREFIX MANIFEST    (below $DESTDIR, if set)
#   install.sh uninstall MANIFEST
# The install writes MANIFEST, outside the build, which may be cleaned away
# before an uninstall: one line per file it put in place and
# per directory it had to make, each as a whole path with DESTDIR in front,
# so that uninstall needs neither DESTDIR nor PREFIX again. Uninstall removes
# those files, then those directories once they are empty.
set -eu
what=$1
if [ "$what" = install ]; then
  build=$2
  manifest=$4
else
  manifest=$2
fi

case $what in
install)
  prefix=$3
  # A first install into a scratch root tells what the real one will write.
  stage=$(mktemp -d)
  trap 'rm -rf "$stage"' EXIT
  DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >/dev/null
  new=$manifest.new
  : >"$new"
  (cd "$stage" && find . -type d | sort) | while IFS= read -r d; do
    dir=${DESTDIR:-}${d#.}
    [ -z "$dir" ] || [ -d "$dir" ] || printf 'd %s\n' "$dir" >>"$new"
  done
  (cd "$stage" && find . ! -type d | sort) | while IFS= read -r f; do
    printf 'f %s\n' "${DESTDIR:-}${f#.}" >>"$new"
  done
  # Directories an earlier install made are still this tree's to remove.
  [ ! -f "$manifest" ] || grep '^d ' "$manifest" >>"$new" || true
  DESTDIR=${DESTDIR:-} cmake --install "$build" --prefix "$prefix"
  sort -u "$new" >"$manifest"
  rm -f "$new"
  ;;
uninstall)
  if [ ! -f "$manifest" ]; then
    echo "nothing installed from this tree"
    exit 1
  fi
  grep '^f ' "$manifest" | while IFS= read -r line; do
    rm -f -- "${line#f }"
  done
  # Deepest first, and only the empty ones.
  grep '^d ' "$manifest" | sort -r | while IFS= read -r line; do
    rmdir -- "${line#d }" 2>/dev/null || true
  done
  rm -f "$manifest"
  ;;
*)
  echo "usage: install.sh install BUILD PREFIX | uninstall BUILD" >&2
  exit 2
  ;;
esac
