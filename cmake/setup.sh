#!/bin/sh
# Installs what the named groups need and this machine lacks, before
# anything is built; with nothing missing it does nothing.
#   setup.sh NAME...
# A NAME is a group of cmake/debian-packages, or else a configure preset of
# CMakePresets.json: the packages it and the presets it inherits name;
# "ports" is every other system's presets, and "all" every group and every
# system. Reading the presets takes CMake alone (cmake/presets.cmake).
# As root it runs apt-get itself, with apt-get update first when the package
# lists are empty or stale; otherwise through sudo, saying what it installs.
# Where it can do neither, or without apt, it stops with one line naming the
# packages and the command that installs them.
set -eu
cd "$(dirname "$0")/.."

group() { sed -n "s/^$1: *//p" cmake/debian-packages; }
is_group() { grep -q "^$1:" cmake/debian-packages; }

# The packages a preset names; CMake itself comes first when it is missing.
preset_packages() {
  command -v cmake >/dev/null 2>&1 || sh cmake/setup.sh toolchain
  cmake -DPACKAGES="$1" -P cmake/presets.cmake
}

names=$*
[ "$names" != all ] ||
  names="$(sed -n 's/^\([a-z0-9-]*\):.*/\1/p' cmake/debian-packages) ports"
wanted=
for name in $names; do
  if is_group "$name"; then
    wanted="$wanted $(group "$name")"
  else
    packages=$(preset_packages "$name" 2>/dev/null) || {
      echo "setup.sh: no group or configure preset named $name" >&2
      exit 2
    }
    wanted="$wanted $packages"
  fi
done

# Whether a package is there: dpkg knows on Debian; a command of its name
# also counts (npm within another vendor's nodejs, a tool built by hand).
present() {
  case $(command -v "$1" 2>/dev/null) in /*) return 0 ;; esac  # no keyword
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
  *) return 1 ;;
  esac
}

missing=
for p in $wanted; do
  case " $missing " in *" $p "*) continue ;; esac
  present "$p" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
missing=${missing# }

install="apt-get install -y --no-install-recommends $missing"
if ! command -v apt-get >/dev/null 2>&1; then
  echo "needs these packages (Debian's names) or their equivalents: $missing" >&2
  exit 1
fi
if [ "$(id -u)" -eq 0 ]; then
  sudo=
elif command -v sudo >/dev/null 2>&1; then
  sudo=sudo
else
  echo "needs these packages; as root: apt-get update && $install" >&2
  exit 1
fi
echo "installing: $missing" >&2
export DEBIAN_FRONTEND=noninteractive
if [ -z "$(find /var/lib/apt/lists -maxdepth 1 -name '*Packages*' 2>/dev/null)" ]; then
  $sudo apt-get update -qq >&2
fi
# Lists that are there but stale name files the mirror no longer has.
# shellcheck disable=SC2086  # one word per package
$sudo $install -qq >&2 || { $sudo apt-get update -qq >&2 && $sudo $install -qq >&2; } || {
  echo "could not install them; as root: apt-get update && $install" >&2
  exit 1
}
