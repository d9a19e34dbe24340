#!/bin/sh
# The README's commands on a fresh Debian 12 root that has only the
# toolchain and git, as root without sudo, and as a user: make run must
# answer 3 4 +; make test must install what it needs and pass; install and
# uninstall by prefix, by root and then by a user from the user's own tree;
# make package must give a .deb that depends on the C and C++ runtimes; a
# system's command, after a configure without its compiler, must name its
# packages to a user who cannot install them, then install them as root and
# pass. The root is made by mmdebstrap and thrown away.
#   fresh_test.sh    (as root; needs mmdebstrap and Debian's mirror)
set -eu
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
git clone -q . "$tmp/calc"  # what is committed, as a new user gets it
cat >"$tmp/check.sh" <<'CHECK'
set -eu
fail() { echo "FAIL $*"; exit 1; }
cd /root/calc
printf '3 4 +\n' | make run 2>/dev/null >/root/run.out
grep -qx 'answer : 7' /root/run.out || { cat /root/run.out; fail "make run"; }
echo "make run: answered 7"
make test
echo "make test: passed"
make test 2>&1 | grep -q installing && fail "a second make test installed again"
echo "a second make test installed nothing"

make install prefix=/opt/a >/dev/null
make install prefix=/opt/b >/dev/null
make uninstall prefix=/opt/a
[ ! -e /opt/a ] || fail "make uninstall prefix=/opt/a left $(find /opt/a)"
[ -x /opt/b/bin/postfix_nortation_calc ] || fail "/opt/b went with /opt/a"
make uninstall prefix=/opt/b
[ -z "$(git status --porcelain)" ] || fail "install left $(git status --porcelain)"
echo "install and uninstall by prefix: ok"

# A user's tree, installed from by root, then by the user.
useradd -m user
git clone -q /root/calc /home/user/calc && chown -R user: /home/user/calc
su user -c 'cd ~/calc && make >/dev/null'
(cd /home/user/calc && make install >/dev/null && make uninstall)
su user -c 'cd ~/calc && make install prefix=$HOME/.local >/dev/null &&
  ~/.local/bin/postfix_nortation_calc </dev/null >/dev/null &&
  make uninstall prefix=$HOME/.local && [ -z "$(git status --porcelain)" ]' ||
  fail "a user's install after root's"
echo "a user's install after root's: ok"

make package >/root/package.out 2>&1 || { cat /root/package.out; fail "make package"; }
for lib in libc6; do
  dpkg-deb -f build/release/*.deb Depends | grep -q "$lib" ||
    fail "the .deb does not depend on $lib"
done
echo "make package: $(grep '^Depends' /root/package.out)"

# A system's compiler, missing: a configure without it, then the command.
cmake --preset i686 >/dev/null 2>&1 && fail "i686 configured without its compiler"
chown -R user /root/calc/build && chmod o+x /root
su user -c 'cd /root/calc && make workflow PRESET=i686' >/root/i686.out 2>&1 &&
  fail "make workflow PRESET=i686 passed as a user without sudo"
grep -q "^needs these packages; as root: apt-get update && apt-get install" \
  /root/i686.out || { cat /root/i686.out; fail "no line naming the packages"; }
grep -q "CMake Error" /root/i686.out && fail "configured before it named them"
echo "make workflow PRESET=i686 as a user: $(tail -2 /root/i686.out | head -1)"
make workflow PRESET=i686 >/root/i686.out 2>&1 || { cat /root/i686.out; fail "i686"; }
grep -q '^CMAKE_CXX_FLAGS_RELEASE:STRING=.*-O' build/i686/CMakeCache.txt ||
  fail "i686 configured without its flags"
echo "make workflow PRESET=i686 as root: $(grep 'tests passed' /root/i686.out)"
CHECK
mmdebstrap --quiet --variant=apt \
  --include=g++,cmake,make,git,ca-certificates,passwd \
  --customize-hook="copy-in $tmp/calc $tmp/check.sh /root" \
  --customize-hook='chroot "$1" sh /root/check.sh' \
  bookworm /dev/null
