#!/bin/sh
# make install and make uninstall, below a DESTDIR and a prefix that both
# hold a blank: uninstall must remove every file the install put in place
# and every directory it made, and nothing else, whatever was installed
# under another prefix in between.
#   uninstall_test.sh INSTALL_SH BUILD
script=$1
build=$2
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
root="$tmp/dest dir"
prefix="/opt/calc prefix"
failed=0
fail() { echo "FAIL: $1"; failed=1; }
tree() { (cd "$root" && find . | sort | tr '\n' ' '); }
install() { DESTDIR=$root sh "$script" install "$build" "${1:-$prefix}" >/dev/null; }
uninstall() { DESTDIR=$root sh "$script" uninstall "${1:-$prefix}" >/dev/null; }
record="$root$prefix/share/postfix-nortation-calc/installed"

# An empty /opt and a file elsewhere were there before: both must stay.
mkdir -p "$root/opt" "$root/etc"
echo keep >"$root/etc/other file"
install || fail "install"
[ -x "$root$prefix/bin/postfix_nortation_calc" ] || fail "program not installed"
grep -q "^f $root$prefix/bin/postfix_nortation_calc\$" "$record" ||
  fail "record lacks the program under DESTDIR"
[ ! -e "$build/install_manifest.txt" ] || fail "install_manifest.txt left in the build"
install || fail "reinstall"  # must not forget the directories it made
uninstall || fail "uninstall"
want=". ./etc ./etc/other file ./opt "
[ "$(tree)" = "$want" ] || fail "after uninstall: '$(tree)', want '$want'"
uninstall 2>/dev/null && fail "second uninstall passed"

# Two prefixes: each uninstall takes away its own install alone.
install "/opt/a"
install "/opt/b"
uninstall "/opt/a" || fail "uninstall of the first of two prefixes"
[ ! -e "$root/opt/a" ] || fail "/opt/a left: '$(tree)'"
[ -x "$root/opt/b/bin/postfix_nortation_calc" ] || fail "/opt/b went with /opt/a"
uninstall "/opt/b" || fail "uninstall of the second prefix"
[ "$(tree)" = "$want" ] || fail "after both: '$(tree)', want '$want'"

# A user's file in a directory the install made keeps that directory.
install
echo mine >"$root$prefix/notes"
uninstall
want=". ./etc ./etc/other file ./opt ./opt/calc prefix ./opt/calc prefix/notes "
[ "$(tree)" = "$want" ] || fail "with a user's file: '$(tree)', want '$want'"

# A DESTDIR that the install made goes with it.
rm -rf "$root"
install
uninstall
[ ! -e "$root" ] || fail "DESTDIR left: '$(tree)'"

sh "$script" 2>"$tmp/usage" && fail "no arguments passed"
grep -q '^usage: install.sh install BUILD PREFIX' "$tmp/usage" || fail "no usage: $(cat "$tmp/usage")"

[ $failed = 0 ] && echo "install and uninstall: ok"
exit $failed
