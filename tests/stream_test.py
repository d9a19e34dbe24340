#!/usr/bin/env python3
"""What the program's streams owe the processes around it.

    stream_test.py PROGRAM [LAUNCHER...]

- Output into a non-blocking pipe that a slow reader drains: a write fails
  with EAGAIN, which is reported with status 1, and what the reader gets is
  the start of the transcript, with no hole in it, though later writes would
  have found room.
- A stdin shared with the next command: the program leaves it where the
  bytes it used end, as the C library does on a file, so that the next
  reader gets the rest.
"""
import fcntl
import os
import subprocess
import sys
import tempfile
import time

LINE = b"1 2 +\n"


def transcript(cmd, data):
    with tempfile.TemporaryFile() as f:
        f.write(data)
        f.seek(0)
        return subprocess.run(cmd, stdin=f, stdout=subprocess.PIPE,
                              check=True).stdout


def nonblocking_output_is_a_prefix(cmd):
    data = LINE * 200000
    want = transcript(cmd, data)
    r, w = os.pipe()
    fcntl.fcntl(w, fcntl.F_SETFL, fcntl.fcntl(w, fcntl.F_GETFL) | os.O_NONBLOCK)
    with tempfile.TemporaryFile() as f:
        f.write(data)
        f.seek(0)
        proc = subprocess.Popen(cmd, stdin=f, stdout=w, stderr=subprocess.PIPE)
    os.close(w)
    got = b""  # read slowly, so that the pipe is now full, now not
    while chunk := os.read(r, 1 << 14):
        got += chunk
        time.sleep(0.002)
    err = proc.stderr.read().decode().replace("\r", "")
    status = proc.wait()
    if status != 1 or "write error: Resource temporarily unavailable" not in err:
        return f"non-blocking pipe: status {status}, stderr {err!r}"
    if not got or not want.startswith(got) or got == want:
        return (f"non-blocking pipe: {len(got)} bytes, not a proper start of "
                f"the {len(want)}-byte transcript")
    return None


def shared_stdin_is_handed_on(cmd):
    # The run ends at the byte 0xFF, on its own line; what follows is the
    # next command's.
    used = LINE + b"\xff\n"
    rest = b"".join(b"%d %d +\n" % (i, i) for i in range(30000))
    with tempfile.TemporaryFile() as f:
        f.write(used + rest)
        f.seek(0)
        subprocess.run(cmd, stdin=f, stdout=subprocess.DEVNULL, check=True)
        got = f.read()  # the same open file: from where the program left it
    if got != rest:
        return (f"shared stdin: the next reader got {len(got)} bytes, "
                f"want the {len(rest)} after the run's end")
    return None


def main(cmd):
    failed = 0
    for check in (nonblocking_output_is_a_prefix, shared_stdin_is_handed_on):
        why = check(cmd)
        print(f"FAIL {why}" if why else f"ok   {check.__name__}")
        failed |= why is not None
    return failed


if __name__ == "__main__":
    sys.exit(main(sys.argv[2:] + sys.argv[1:2]))
