#!/usr/bin/env python3
"""Runs the calculator under a pseudo-terminal, as a user's terminal does.

The prompt must show before anything is typed (the program writes out its
output at each prompt on a terminal), the program must not echo what it
reads, and Ctrl-D at the prompt must end the run on the prompt's line.

    terminal_test.py CALC_FACTS PROGRAM [LAUNCHER...]
    (LAUNCHER: node, for WebAssembly)
"""
import os
import pty
import select
import signal
import sys
import time

import facts


def read_until(fd, want, timeout=10.0):
    """Reads from fd until the bytes read end with want, or the child ends."""
    buf = b""
    deadline = time.monotonic() + timeout
    while want is None or not buf.endswith(want):
        left = deadline - time.monotonic()
        if left <= 0:
            raise AssertionError(f"timed out waiting for {want!r}, got {buf!r}")
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            continue
        try:
            chunk = os.read(fd, 4096)
        except OSError:  # EIO: the child has closed the terminal
            break
        if not chunk:
            break
        buf += chunk
    return buf


def expect(what, got, want):
    if got != want:
        raise AssertionError(f"{what}:\n got  {got!r}\n want {want!r}")


def main(exe, launcher, f):
    crlf = {k: v.replace(b"\n", b"\r\n") for k, v in f.items()
            if isinstance(v, bytes)}  # as the terminal shows them
    prompt = f["prompt"]
    argv = launcher + [exe]
    pid, fd = pty.fork()
    if pid == 0:
        os.execvp(argv[0], argv)
    try:
        expect("banner and first prompt", read_until(fd, prompt),
               crlf["banner"] + prompt)
        os.write(fd, b"3 4 +\n")
        # The terminal echoes the typed line once; the program adds nothing.
        expect("one evaluated line", read_until(fd, prompt),
               b"3 4 +\r\n"
               b"push  sp:0  val:3\r\n"
               b"push  sp:1  val:4\r\n"
               b"pop   sp:1  val:4\r\n"
               b"pop   sp:0  val:3\r\n"
               b"push  sp:0  val:7\r\n"
               b"pop   sp:0  val:7\r\n"
               + crlf["answer"] + b"7\r\n" + prompt)
        os.write(fd, b"\x04")  # Ctrl-D at the start of a line
        expect("closing banner", read_until(fd, None), crlf["quit"])
        _, status = os.waitpid(pid, 0)
        expect("exit status", os.waitstatus_to_exitcode(status), 0)
    except BaseException:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        raise
    print("terminal: 1 passed, 0 failed")


if __name__ == "__main__":
    try:
        main(sys.argv[2], sys.argv[3:], facts.load(sys.argv[3:] + sys.argv[1:2]))
    except AssertionError as e:
        print(f"terminal: {e}")
        sys.exit(1)
