#!/bin/sh
# make install and make uninstall, below a DESTDIR and a prefix that both
# hold a blank: uninstall must remove every file the install put in place
# and every directory it made, and nothing else.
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
manifest="$tmp/installed files"
install() { DESTDIR=$root sh "$script" install "$build" "$prefix" "$manifest" >/dev/null; }

# An empty /opt and a file elsewhere were there before: both must stay.
mkdir -p "$root/opt" "$root/etc"
echo keep >"$root/etc/other file"
install || fail "install"
[ -x "$root$prefix/bin/postfix_nortation_calc" ] || fail "program not installed"
grep -q "^f $root$prefix/bin/postfix_nortation_calc\$" "$manifest" ||
  fail "manifest lacks the program under DESTDIR"
install || fail "reinstall"  # must not forget the directories it made
sh "$script" uninstall "$manifest" >/dev/null || fail "uninstall"
want=". ./etc ./etc/other file ./opt "
[ "$(tree)" = "$want" ] || fail "after uninstall: '$(tree)', want '$want'"
[ ! -f "$manifest" ] || fail "manifest kept"
sh "$script" uninstall "$manifest" >/dev/null 2>&1 && fail "second uninstall passed"

# A user's file in a directory the install made keeps that directory.
install
echo mine >"$root$prefix/notes"
sh "$script" uninstall "$manifest" >/dev/null
want=". ./etc ./etc/other file ./opt ./opt/calc prefix ./opt/calc prefix/notes "
[ "$(tree)" = "$want" ] || fail "with a user's file: '$(tree)', want '$want'"

# A DESTDIR that the install made goes with it.
rm -rf "$root"
install
sh "$script" uninstall "$manifest" >/dev/null
[ ! -e "$root" ] || fail "DESTDIR left: '$(tree)'"

[ $failed = 0 ] && echo "install and uninstall: ok"
exit $failed
