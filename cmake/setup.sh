#!/bin/sh
# Installs what a group of cmake/debian-packages needs and this machine
# lacks, before anything is built; with nothing missing it does nothing.
#   setup.sh GROUP...
# The group ports is every other system's packages, as their presets name
# them (cmake/ports.py, which needs the test group's python3).
# As root it runs apt-get itself, with apt-get update first when the package
# lists are empty; otherwise through sudo, saying what it installs. Where it
# can do neither, or without apt, it stops with one line naming the packages.
set -eu
cd "$(dirname "$0")/.."
wanted=
for group in "$@"; do
  if [ "$group" = ports ]; then
    wanted="$wanted $(python3 cmake/ports.py --packages | tr '\n' ' ')"
  else
    wanted="$wanted $(sed -n "s/^$group: *//p" cmake/debian-packages)"
  fi
done

# Whether a package is there: dpkg knows on Debian; elsewhere, what it gives.
present() {
  if command -v dpkg-query >/dev/null 2>&1; then
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'ok installed'
    return
  fi
  case $1 in
  libgtest-dev)
    for d in /usr/include /usr/local/include /opt/homebrew/include; do
      [ -f "$d/gtest/gtest.h" ] && return 0
    done
    return 1 ;;
  groff-base) command -v groff >/dev/null 2>&1 ;;
  *) command -v "$1" >/dev/null 2>&1 ;;
  esac
}

missing=
for p in $wanted; do present "$p" || missing="$missing $p"; done
[ -z "$missing" ] && exit 0
missing=${missing# }

if ! command -v apt-get >/dev/null 2>&1; then
  echo "needs these packages (Debian's names) or their equivalents: $missing" >&2
  exit 1
fi
if [ "$(id -u)" -eq 0 ]; then
  sudo=
elif command -v sudo >/dev/null 2>&1; then
  sudo=sudo
else
  echo "needs these packages; as root: apt-get install $missing" >&2
  exit 1
fi
echo "installing: $missing" >&2
export DEBIAN_FRONTEND=noninteractive
if [ -z "$(find /var/lib/apt/lists -maxdepth 1 -name '*Packages*' 2>/dev/null)" ]; then
  $sudo apt-get update -qq >&2
fi
# shellcheck disable=SC2086  # one word per package
$sudo apt-get install -y -qq --no-install-recommends $missing >&2
