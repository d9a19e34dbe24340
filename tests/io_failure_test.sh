#!/bin/sh
# A lost write or an unreadable stdin must not pass for success: each is
# reported on stderr with exit status 1, and stdout keeps its usual bytes.
#   io_failure_test.sh PROGRAM INPUT [LAUNCHER...]
exe=$1
in=$2
shift 2
set -- "$@" "$exe"  # the command: under its launcher (wine, qemu, node), if any
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
failed=0

# What an emulator cannot show: Node.js opens /dev/null, for reading and
# writing, in place of a descriptor closed when it starts, which it cannot
# tell from a /dev/null that a parent opened so (as Python's DEVNULL is);
# Windows has no directory to read as stdin (Wine reads it as an invalid
# argument), and no SIGUSR1 (Wine uses it itself).
skip() {  # name: true, saying why, when this emulator cannot show it
  case "$1 $*" in
  "closed stdout "*node*) why="Node.js gives a closed stdout /dev/null" ;;
  "closed stdin "*node*) why="Node.js gives a closed stdin /dev/null" ;;
  "directory as stdin "*wine*) why="Windows cannot read a directory as stdin" ;;
  "SIGUSR1 while reading "*wine*) why="Windows has no SIGUSR1; Wine takes it" ;;
  *) return 1 ;;
  esac
  echo "skip $1: $why"
}

check() {  # name, want status, got status, want stderr line
  # Windows writes stderr in text mode, so its lines end in CR LF.
  tr -d '\r' <"$tmp/err" >"$tmp/err.lf" && mv "$tmp/err.lf" "$tmp/err"
  if [ "$3" != "$2" ]; then
    echo "FAIL $1: status $3, want $2"; failed=1
  elif [ "$(cat "$tmp/err")" != "$4" ]; then
    echo "FAIL $1: stderr '$(cat "$tmp/err")', want '$4'"; failed=1
  else
    echo "ok   $1"
  fi
}

"$@" <"$in" >/dev/full 2>"$tmp/err"
check "full device" 1 $? "postfix_nortation_calc: write error: No space left on device"

# Once a write has failed nothing more is read: the lines the lost output
# would have answered stay for the next reader of a shared stdin, and a run
# does not wait for input that it could not answer.
printf '1 2 +\n3 4 +\n' >"$tmp/two"
{ "$@" >/dev/full 2>"$tmp/err"; echo $? >"$tmp/status"; cat >"$tmp/rest"; } <"$tmp/two"
check "full device, shared stdin" 1 "$(cat "$tmp/status")" "postfix_nortation_calc: write error: No space left on device"
cmp -s "$tmp/rest" "$tmp/two" || { echo "FAIL full device, shared stdin: the next reader got '$(cat "$tmp/rest")'"; failed=1; }
# The same when the failing write is the one before the next block of input
# is read, with the line in progress begun in the last block: the next
# reader starts at that line, the first whose answer was lost (lines of 99
# bytes, so that one straddles the end of the first block; a reader that
# goes away after 100 bytes, SIGPIPE ignored). A pipe keeps what is read.
awk 'BEGIN { for (i = 0; i < 3000; i++) printf "%96d +\n", i }' >"$tmp/f99"
(trap '' PIPE
 { { "$@" 2>"$tmp/err"; echo $? >"$tmp/status"; } | head -c 100 >/dev/null
   cat >"$tmp/rest"; } <"$tmp/f99")
check "reader gone, shared stdin" 1 "$(cat "$tmp/status")" "postfix_nortation_calc: write error: Broken pipe"
left=$(wc -c <"$tmp/rest")
if [ "$left" -eq 0 ] || [ $((left % 99)) -ne 0 ] ||
   ! tail -c "$left" "$tmp/f99" | cmp -s - "$tmp/rest"; then
  echo "FAIL reader gone, shared stdin: the next reader got $left bytes, not whole lines: '$(head -c 12 "$tmp/rest")'"
  failed=1
fi
mkfifo "$tmp/silent"
exec 4<>"$tmp/silent"  # a writer that sends nothing: a read would wait
timeout 120 "$@" <"$tmp/silent" >/dev/full 2>"$tmp/err"
check "full device, silent input" 1 $? "postfix_nortation_calc: write error: No space left on device"
exec 4>&-

if ! skip "closed stdin" "$@"; then
  "$@" <&- >"$tmp/out" 2>"$tmp/err"
  check "closed stdin" 1 $? "postfix_nortation_calc: read error: Bad file descriptor"
fi

"$@" <"$in" 1<"$in" 2>"$tmp/err"
check "read-only stdout" 1 $? "postfix_nortation_calc: write error: Bad file descriptor"

if ! skip "closed stdout" "$@"; then
  { "$@" >&- 2>"$tmp/err"; echo $? >"$tmp/status"; cat >"$tmp/rest"; } <"$tmp/two"
  check "closed stdout" 1 "$(cat "$tmp/status")" "postfix_nortation_calc: write error: Bad file descriptor"
  cmp -s "$tmp/rest" "$tmp/two" || { echo "FAIL closed stdout: the next reader got '$(cat "$tmp/rest")'"; failed=1; }
fi

if ! skip "directory as stdin" "$@"; then
  "$@" </ >"$tmp/out" 2>"$tmp/err"
  check "directory as stdin" 1 $? "postfix_nortation_calc: read error: Is a directory"
  # as at the end of the input at the first prompt
  cmp -s "$tmp/out" "$(dirname "$in")/end-at-first-prompt.out" ||
    { echo "FAIL directory as stdin: stdout"; failed=1; }
fi

# Endless input into a full device must stop at once, not spin.
yes '1 2 +' | timeout 20 "$@" >/dev/full 2>"$tmp/err"
check "endless input, full device" 1 $? "postfix_nortation_calc: write error: No space left on device"

# A reader that goes away: SIGPIPE ends the run as the shell's 141, or on
# Windows, which has no SIGPIPE, and under Node.js, which ignores it, status
# 1 and the reason.
yes '1 2 +' | head -n 100000 >"$tmp/many"
{ "$@" <"$tmp/many" 2>"$tmp/err"; echo $? >"$tmp/status"; } | head -c 1 >/dev/null
case "$*" in
*wine*|*node*) check "closed pipe" 1 "$(cat "$tmp/status")" "postfix_nortation_calc: write error: Broken pipe" ;;
*) check "closed pipe" 141 "$(cat "$tmp/status")" "" ;;
esac

# A signal whose default action ends a process ends the run while it waits
# for input, as the shell's 128 + 10 for SIGUSR1 (Node.js would open a
# debugger port at it instead).
if ! skip "SIGUSR1 while reading" "$@"; then
  # A run that goes on is killed (timeout, which passes on the signal that
  # ended the run as its own), and no process outlives the test.
  mkfifo "$tmp/fifo"
  rm -f "$tmp/out" "$tmp/err"  # none left of the cases before
  timeout -s KILL 60 sh -c 'echo $$ >"$0" && exec "$@"' "$tmp/pid" "$@" \
    <"$tmp/fifo" >"$tmp/out" 2>"$tmp/err" &
  run=$!
  exec 3>"$tmp/fifo"
  tries=0  # until the banner and the prompt show: it is then in its read
  until [ -s "$tmp/out" ] || [ $tries -ge 300 ]; do
    sleep 0.1; tries=$((tries + 1))
  done
  kill -USR1 "$(cat "$tmp/pid")"
  wait $run
  check "SIGUSR1 while reading" 138 $? ""
  exec 3>&-
fi

"$@" --help >/dev/full 2>"$tmp/err"
check "--help, full device" 1 $? "postfix_nortation_calc: write error: No space left on device"

"$@" <"$in" >/dev/null 2>"$tmp/err"
check "no failure" 0 $? ""

exit $failed
