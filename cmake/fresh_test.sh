#!/bin/sh
# The README's commands on a fresh Debian 12 root that has only the
# toolchain, git and sudo, as root, as a user with sudo and as a user
# without: every command works or stops with one line that says what to do.
# A user without sudo rights is told every package at once, with status 2,
# and asked for no password; two first make test at once both pass; make
# run answers, and the README's batch run gives the example's transcript;
# install and uninstall by prefix, by root and then by a user, a build
# folder left to root, a read-only tree, uninstall without rights; make
# package; make dist, and make dist in the unpacked release, outside git;
# a system's command after a configure without its compiler, as a user who
# cannot install and then as root; a sudo user's install, which debconf
# does not interrupt; git status clean after each. The root is made by
# mmdebstrap and thrown away.
#   fresh_test.sh    (as root; needs mmdebstrap and Debian's mirror)
set -eu
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
git clone -q . "$tmp/calc"  # what is committed, as a new user gets it
cat >"$tmp/check.sh" <<'CHECK'
set -eu
fail() { echo "FAIL $*"; exit 1; }
clean() { [ -z "$(git status --porcelain)" ] || fail "$1 left $(git status --porcelain)"; }
# stops WHO STATUS PATTERN COMMAND: the command, run as WHO (root or a user
# name) in the current folder, stops with STATUS and one line that matches
# PATTERN (make's own "*** Error" line aside).
stops() {
  who=$1 want=$2 pattern=$3
  shift 3
  status=0
  if [ "$who" = root ]; then
    sh -c "$*" </dev/null >/root/out 2>&1 || status=$?
  else
    su "$who" -c "cd '$(pwd)' && $*" </dev/null >/root/out 2>&1 || status=$?
  fi
  grep -v '^make\(\[[0-9]*\]\)\?: \*\*\* ' /root/out >/root/said || true
  [ "$status" = "$want" ] && [ "$(wc -l </root/said)" = 1 ] &&
    grep -q -- "$pattern" /root/said ||
    { cat /root/out; fail "$who: $*: status $status, want $want and one line"; }
  echo "$who: $*: $(cat /root/said)"
}
cd /root/calc
useradd -m user
useradd -m admin
echo "127.0.1.1 $(hostname)" >>/etc/hosts  # or sudo warns that it is unknown
echo 'admin ALL=(ALL) NOPASSWD: ALL' >/etc/sudoers.d/admin
git clone -q /root/calc /home/user/calc && chown -R user: /home/user/calc
cd /home/user/calc

# A user without sudo rights, on a machine that lacks what the command needs.
stops user 2 "^needs these packages; as root: apt-get update && apt-get install -y --no-install-recommends .*libgtest-dev.*groff-base" make test
stops user 2 "apt-get install .*emscripten.*libgtest-dev.* npm chromium" make web-test
stops user 2 "sudo make fresh-test" make fresh-test
[ ! -e build ] || fail "the user's make test configured before it named the packages"

# Two first make test at once: each waits for apt and for the build folder.
cd /root/calc
make test >/root/test1.out 2>&1 & first=$!
make test >/root/test2.out 2>&1 || { cat /root/test2.out; fail "a second make test at once"; }
wait $first || { cat /root/test1.out; fail "make test"; }
echo "two make test at once: passed"
[ -z "$(sh cmake/setup.sh toolchain test 2>&1)" ] || fail "setup would install again"
echo "then nothing is left to install"
clean "make test"

printf '3 4 +\n' | make run 2>/dev/null >/root/run.out
grep -qx 'answer : 7' /root/run.out || { cat /root/run.out; fail "make run"; }
batch=$(grep -x '[^ ]* < examples/exercises.txt > trace.txt' README.md) ||
  fail "the README has no batch run of examples/exercises.txt"
sh -c "$batch" && cmp trace.txt examples/exercises.out || fail "$batch"
rm trace.txt
echo "make run: answered 7; the README's batch run: as examples/exercises.out"

make install prefix=/opt/a >/dev/null
make install prefix=/opt/b >/dev/null
make uninstall prefix=/opt/a
[ ! -e /opt/a ] || fail "make uninstall prefix=/opt/a left $(find /opt/a)"
[ -x /opt/b/bin/postfix_nortation_calc ] || fail "/opt/b went with /opt/a"
make uninstall prefix=/opt/b
clean "install"
echo "install and uninstall by prefix: ok"

# A user's tree, installed from by root before the user's make (as su -c
# 'make install' would), then by the user.
cd /home/user/calc
make install >/dev/null
stops user 2 "sudo chown -R user build" make
stops user 2 "sudo make uninstall" make uninstall
chown -R user: build
su user -c 'cd ~/calc && make >/dev/null' || fail "the user's make after chown"
make uninstall
su user -c 'cd ~/calc && make install prefix=$HOME/.local >/dev/null &&
  ~/.local/bin/postfix_nortation_calc </dev/null >/dev/null &&
  make uninstall prefix=$HOME/.local && [ -z "$(git status --porcelain)" ]' ||
  fail "a user's install after root's"
echo "a user's install after root's: ok"
git clone -q /root/calc /home/user/ro && chmod -R a-w /home/user/ro
cd /home/user/ro
stops user 2 "this tree is read-only.*git clone" make
cd /root/calc

make package >/root/package.out 2>&1 || { cat /root/package.out; fail "make package"; }
echo "make package: $(grep '^Depends' /root/package.out)"
apt-get install -qq ./build/release/*.deb >/dev/null 2>&1
batch=$(sed -n '/^A batch run/,/^\.EE/p' doc/postfix_nortation_calc.1 |
  sed -e '1,/^\.EX/d' -e '/^\.EE/d' -e 's/\\-/-/g')
(sh -c "$batch") && cmp ~/trace.txt examples/exercises.out || fail "the manual's $batch"
apt-get remove -qq postfix-nortation-calc >/dev/null 2>&1
echo "the .deb installs, and the manual's batch run gives examples/exercises.out"

# The source release, and make dist within it, where there is no git.
make dist >/dev/null
mkdir /root/release && tar -xzf build/postfix-nortation-calc-*.tar.gz -C /root/release
cd /root/release/postfix-nortation-calc-*
stops root 2 "of a git clone" make dist
[ ! -e build ] || [ -z "$(ls build)" ] || fail "make dist outside git left $(ls build)"
cd /root/calc
clean "make package and make dist"

# A system's compiler, missing: a configure without it, then the command.
cmake --preset i686 >/dev/null 2>&1 && fail "i686 configured without its compiler"
chown -R user /root/calc/build && chmod o+x /root
stops user 2 "^needs these packages; as root: apt-get update && apt-get install .*g++-i686-linux-gnu" make workflow PRESET=i686
grep -q "CMake Error" /root/out && fail "configured before it named them"
make workflow PRESET=i686 >/root/i686.out 2>&1 || { cat /root/i686.out; fail "i686"; }
grep -q '^CMAKE_CXX_FLAGS_RELEASE:STRING=.*-O' build/i686/CMakeCache.txt ||
  fail "i686 configured without its flags"
clean "make workflow PRESET=i686"
echo "make workflow PRESET=i686 as root: $(grep 'tests passed' /root/i686.out)"

# A user whose sudo asks no password installs through it, and debconf,
# which the man-db package asks, does not interrupt it.
git clone -q /root/calc /home/admin/calc && chown -R admin: /home/admin/calc
su admin -c 'cd ~/calc && make man' </dev/null >/root/man.out 2>&1 ||
  { cat /root/man.out; fail "make man as a sudo user"; }
grep -q '^installing: man-db' /root/man.out || fail "make man installed no man-db"
grep -q 'debconf: unable to initialize' /root/man.out &&
  { cat /root/man.out; fail "debconf looked for a terminal"; }
echo "make man as a sudo user: installed man-db, debconf quiet"
su admin -c 'cd ~/calc && rm -rf build && sudo make install prefix=/opt/c >/dev/null &&
  make >/dev/null && sudo make uninstall prefix=/opt/c' </dev/null ||
  fail "a sudo user's make after sudo make install"
echo "a sudo user's make after sudo make install: ok"
CHECK
mmdebstrap --quiet --variant=apt \
  --include=g++,cmake,make,git,ca-certificates,passwd,sudo \
  --customize-hook="copy-in $tmp/calc $tmp/check.sh /root" \
  --customize-hook='chroot "$1" sh /root/check.sh' \
  bookworm /dev/null
