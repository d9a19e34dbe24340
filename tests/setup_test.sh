#!/bin/sh
# cmake/setup.sh against stand-ins for id, sudo, dpkg-query, flock and
# apt-get, which log what they are asked: a user whose sudo wants a password
# is asked for none and told every missing package in one line, with status
# 2; a user whose sudo needs none, and root, install through apt-get with
# debconf told not to ask (the stand-in sudo drops the environment, as
# sudo's env_reset does), waiting for dpkg's lock, under a lock of the lists.
#   setup_test.sh SETUP_SH
setup=$1
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
failed=0
mkdir "$tmp/bin"
stub() {  # name, body: a command in $tmp/bin that logs its call
  printf '#!/bin/sh\necho "%s $*" >>"$LOG"\n%s\n' "$1" "$2" >"$tmp/bin/$1"
  chmod +x "$tmp/bin/$1"
}
stub id 'case $1 in -u) echo "$FAKE_UID" ;; *) echo user ;; esac'
stub sudo '[ "$*" != "-n true" ] || exit "$SUDO_N"; exec env -u DEBIAN_FRONTEND "$@"'
stub dpkg-query 'echo "unknown ok not-installed"'
stub flock 'shift; exec "$@"'
stub apt-get 'echo "apt-get DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-}" >>"$LOG"'

# case: name, uid, status of sudo -n true, want status, want stderr, and
# patterns that the log must match (+) or not match (-).
case_() {
  name=$1
  : >"$tmp/log"
  LOG=$tmp/log FAKE_UID=$2 SUDO_N=$3 PATH="$tmp/bin:$PATH" \
    sh "$setup" --no-build test 2>"$tmp/err" >/dev/null
  status=$? want=$4 err=$5
  shift 5
  if [ "$status" != "$want" ]; then
    echo "FAIL $name: status $status, want $want"; failed=1; return
  fi
  if [ -n "$err" ] && [ "$(cat "$tmp/err")" != "$err" ]; then
    echo "FAIL $name: stderr '$(cat "$tmp/err")', want '$err'"; failed=1; return
  fi
  for check; do
    pattern=${check#?}
    case $check in
    +*) grep -q -- "$pattern" "$tmp/log" ||
        { echo "FAIL $name: nothing like '$pattern' in:"; cat "$tmp/log"; failed=1; return; } ;;
    -*) ! grep -q -- "$pattern" "$tmp/log" ||
        { echo "FAIL $name: '$pattern' in:"; cat "$tmp/log"; failed=1; return; } ;;
    esac
  done
  echo "ok   $name"
}

line="needs these packages; as root: apt-get update && apt-get install -y --no-install-recommends libgtest-dev groff-base"
case_ "user whose sudo wants a password" 1000 1 2 "$line" \
  '+^sudo -n true$' '-^sudo [^-]' '-^apt-get'
case_ "user whose sudo needs none" 1000 0 0 "" \
  '+^sudo env DEBIAN_FRONTEND=noninteractive ' \
  '+apt-get -o DPkg::Lock::Timeout=600 -qq install -y --no-install-recommends libgtest-dev groff-base$' \
  '+^flock /var/lib/apt/lists ' '+^apt-get DEBIAN_FRONTEND=noninteractive$'
case_ "root" 0 1 0 "" '-^sudo' \
  '+apt-get -o DPkg::Lock::Timeout=600 -qq install -y --no-install-recommends libgtest-dev groff-base$' \
  '+^apt-get DEBIAN_FRONTEND=noninteractive$'
exit $failed
