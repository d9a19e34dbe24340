#!/bin/sh
# A lost write or an unreadable stdin must not pass for success: each is
# reported on stderr with exit status 1, and stdout keeps its usual bytes.
#   io_failure_test.sh PROGRAM INPUT
exe=$1
in=$2
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
failed=0

check() {  # name, want status, got status, want stderr line
  if [ "$3" != "$2" ]; then
    echo "FAIL $1: status $3, want $2"; failed=1
  elif [ "$(cat "$tmp/err")" != "$4" ]; then
    echo "FAIL $1: stderr '$(cat "$tmp/err")', want '$4'"; failed=1
  else
    echo "ok   $1"
  fi
}

"$exe" <"$in" >/dev/full 2>"$tmp/err"
check "full device" 1 $? "postfix_nortation_calc: write error: No space left on device"

"$exe" <"$in" >&- 2>"$tmp/err"
check "closed stdout" 1 $? "postfix_nortation_calc: write error: Bad file descriptor"

"$exe" </ >"$tmp/out" 2>"$tmp/err"
check "directory as stdin" 1 $? "postfix_nortation_calc: read error: Is a directory"
printf '**** Postfix Nortation ****\ninput > *********  Quit  **********\n' >"$tmp/want"
cmp -s "$tmp/out" "$tmp/want" || { echo "FAIL directory as stdin: stdout"; failed=1; }

# Endless input into a full device must stop at once, not spin.
yes '1 2 +' | timeout 20 "$exe" >/dev/full 2>"$tmp/err"
check "endless input, full device" 1 $? "postfix_nortation_calc: write error: No space left on device"

"$exe" --help >/dev/full 2>"$tmp/err"
check "--help, full device" 1 $? "postfix_nortation_calc: write error: No space left on device"

"$exe" <"$in" >/dev/null 2>"$tmp/err"
check "no failure" 0 $? ""

exit $failed
