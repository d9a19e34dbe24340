#!/bin/sh
# The README's two commands on a fresh Debian 12 root that has only the
# toolchain and git: make run must answer 3 4 +, and make test must install
# what it needs and pass. The root is made by mmdebstrap and thrown away.
#   fresh_test.sh    (as root; needs mmdebstrap and Debian's mirror)
set -eu
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
git clone -q . "$tmp/calc"  # what is committed, as a new user gets it
cat >"$tmp/check.sh" <<'CHECK'
set -eu
cd /root/calc
printf '3 4 +\n' | make run 2>/dev/null >/root/run.out
grep -qx 'answer : 7' /root/run.out || { echo "FAIL make run:"; cat /root/run.out; exit 1; }
echo "make run: answered 7"
make test
echo "make test: passed"
make test | grep -q installing && { echo "FAIL a second make test installed again"; exit 1; }
echo "a second make test installed nothing"
CHECK
mmdebstrap --quiet --variant=apt \
  --include=g++,cmake,make,git,ca-certificates,sudo \
  --customize-hook="copy-in $tmp/calc $tmp/check.sh /root" \
  --customize-hook='chroot "$1" sh /root/check.sh' \
  bookworm /dev/null
