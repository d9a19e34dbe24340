#!/usr/bin/env python3
"""Talks to the calculator over pipes a line at a time, as a driving program
does: each answer must arrive, up to the next prompt, before the next line is
sent. Output that waited in a buffer until the end of input would hang here.

    pipe_test.py CALC_FACTS PROGRAM [LAUNCHER...]
"""
import os
import select
import subprocess
import sys
import time

import facts


def talk(f):
    """Each line and what the program writes for it, up to the next prompt."""
    answer, zero, unknown = f["answer"], f["zero_divisor"], f["unknown_command"]
    return [
        (b"1 2\n", b"push  sp:0  val:1\npush  sp:1  val:2\npop   sp:1  val:2\n"
         + answer + b"2\n"),
        (b"3 +\n", b"push  sp:1  val:3\npop   sp:1  val:3\npop   sp:0  val:1\n"
         b"push  sp:0  val:4\npop   sp:0  val:4\n" + answer + b"4\n"),
        (b"1 0 /\n", b"push  sp:0  val:1\npush  sp:1  val:0\npop   sp:1  val:0\n"
         + zero + b"pop   sp:0  val:1\n" + answer + b"1\n"),
        (b"5 x 6\n", b"push  sp:0  val:5\n" + unknown + b"x\n"),
        # A line that fills the line buffer is evaluated before its newline
        # is sent.
        (b"7" + b" " * (f["max_line"] - 2),
         b"push  sp:1  val:7\n" + unknown + b"\n"),
        (b"\n", b"pop   sp:1  val:7\n" + answer + b"7\n"),
    ]


def read_exactly(fd, want, timeout=30.0):
    got = b""
    deadline = time.monotonic() + timeout
    while len(got) < len(want):
        left = deadline - time.monotonic()
        ready, _, _ = select.select([fd], [], [], max(left, 0))
        if not ready:
            raise AssertionError(f"waited {timeout} s for {want!r}, got {got!r}")
        chunk = os.read(fd, len(want) - len(got))
        if not chunk:
            raise AssertionError(f"output ended: want {want!r}, got {got!r}")
        got += chunk
    if got != want:
        raise AssertionError(f"want {want!r}, got {got!r}")


def main(cmd, f):
    prompt = f["prompt"]
    lines = talk(f)
    proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    out = proc.stdout.fileno()
    try:
        read_exactly(out, f["banner"] + prompt)
        for line, answer in lines:
            proc.stdin.write(line)
            proc.stdin.flush()
            read_exactly(out, answer + prompt)
        proc.stdin.close()
        read_exactly(out, f["quit"])
        if proc.wait(timeout=30) != 0:
            raise AssertionError(f"status {proc.returncode}")
    except AssertionError as e:
        proc.kill()
        print(f"FAIL: {e}")
        return 1
    print(f"pipe: {len(lines)} lines, each answered before the next was sent")
    return 0


if __name__ == "__main__":
    launcher = sys.argv[3:]
    sys.exit(main(launcher + sys.argv[2:3],
                  facts.load(launcher + sys.argv[1:2])))
