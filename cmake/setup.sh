#!/bin/sh
# Makes ready what a command needs before anything is built: a build folder
# it can write, and the Debian packages it needs and this machine lacks;
# with all of it there it does nothing.
#   setup.sh [--no-build] NAME...
# A NAME is a group of cmake/debian-packages, or else a configure preset of
# CMakePresets.json: the packages it and the presets it inherits name;
# "ports" is every other system's presets, and "all" every group and every
# system. Reading the presets takes CMake alone (cmake/presets.cmake).
# --no-build: the command writes no build folder (man, format).
# Root installs with apt-get; a user through sudo where sudo needs no
# password. Anyone else, or a machine without apt, gets one line naming
# every package and the command that installs them, and status 2.
set -eu
cd "$(dirname "$0")/.."

stop() { echo "$*" >&2; exit 2; }

# The build folder and the folders in it: writable, or makeable here.
check_build() {
  copy="cp -R $(pwd) ~/postfix_nortation_calc"
  [ ! -e .git ] || copy="git clone $(pwd) ~/postfix_nortation_calc"
  ro="this tree is read-only ($(pwd)): copy it where you can write: $copy"
  for dir in build build/*/; do
    [ -d "$dir" ] && [ ! -w "$dir" ] || continue
    [ -w . ] || stop "$ro"
    stop "${dir%/} belongs to $(ls -ld "$dir" | awk '{print $3}'), not to" \
      "you (made by an install as root?): sudo chown -R $(id -un) build," \
      "or sudo rm -rf build"
  done
  [ -d build ] || [ -w . ] || stop "$ro"
}

group() { sed -n "s/^$1: *//p" cmake/debian-packages; }
is_group() { grep -q "^$1:" cmake/debian-packages; }

# The packages a preset names. Reading them takes CMake, installed first
# with the groups asked for.
preset_packages() {
  command -v cmake >/dev/null 2>&1 ||
    sh cmake/setup.sh --no-build toolchain $groups || exit
  cmake -DPACKAGES="$1" -P cmake/presets.cmake 2>/dev/null ||
    stop "setup.sh: no group or configure preset named $1"
}

build=yes
[ "${1:-}" != --no-build ] || { build=; shift; }
[ -z "$build" ] || check_build
names=$*
[ "$names" != all ] ||
  names="$(sed -n 's/^\([a-z0-9-]*\):.*/\1/p' cmake/debian-packages) ports"
groups=
for name in $names; do
  ! is_group "$name" || groups="$groups $name"
done
wanted=
for name in $names; do
  if is_group "$name"; then
    wanted="$wanted $(group "$name")"
  else
    packages=$(preset_packages "$name") || exit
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
command -v apt-get >/dev/null 2>&1 ||
  stop "needs these packages (Debian's names) or their equivalents: $missing"
if [ "$(id -u)" -eq 0 ]; then
  sudo=
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  sudo=sudo
else
  stop "needs these packages; as root: apt-get update && $install"
fi
echo "installing: $missing" >&2
# Through sudo too, debconf asks nothing. Two commands at once take turns:
# apt-get update does not wait for the lists' lock as apt-get install waits
# for dpkg's, so each apt-get holds a lock on the lists' folder (flock, of
# util-linux) while it runs.
lists=/var/lib/apt/lists
lock=
if command -v flock >/dev/null 2>&1 && [ -d $lists ]; then
  lock="flock $lists"
fi
apt() {
  # shellcheck disable=SC2086  # one word per package
  $sudo env DEBIAN_FRONTEND=noninteractive $lock \
    apt-get -o DPkg::Lock::Timeout=600 -qq "$@" >&2
}
[ -n "$(find $lists -maxdepth 1 -name '*Packages*' 2>/dev/null)" ] ||
  apt update
# Lists that are there but stale name files the mirror no longer has.
# shellcheck disable=SC2086
apt install -y --no-install-recommends $missing ||
  { apt update && apt install -y --no-install-recommends $missing; } ||
  stop "could not install them; as root: apt-get update && $install"
