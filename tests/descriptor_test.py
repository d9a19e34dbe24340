#!/usr/bin/env python3
"""What the program owes the processes it shares its descriptors with.

    descriptor_test.py [--stdio] CALC_FACTS PROGRAM [LAUNCHER...]

- A stdin or a stdout that a parent left non-blocking: a read or a write
  says EAGAIN where it would wait, and the program waits all the same, for
  the lines a driver sends a while apart and for a slow reader, and gives
  the whole transcript. The standard C build (--stdio) has no way to wait:
  it reports the error with status 1, and what the reader got is the start
  of the transcript, with no hole in it, though later writes would have
  found room (and, after a read error, the closing banner).
- A read error in the middle of a line ends the run before that line is
  evaluated, with status 1 and its one line on stderr.
- A stdin shared with the next command: the program leaves it where the
  bytes it used end, as the C library does on a file, so that the next
  reader gets the rest; also where the run starts beyond 2 GiB and 4 GiB,
  which a 32-bit system reaches only with 64-bit file offsets.
"""
import fcntl
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time

import facts

LINE = b"1 2 +\n"
EAGAIN_REASON = "Resource temporarily unavailable"
QUIT = None  # the closing banner, from calc_facts


def file_of(data):
    """A scratch file that holds data, read from its start."""
    f = tempfile.TemporaryFile()
    f.write(data)
    f.seek(0)
    return f


def transcript(cmd, data):
    with file_of(data) as f:
        return subprocess.run(cmd, stdin=f, stdout=subprocess.PIPE,
                              check=True).stdout


def non_blocking(fd):
    fcntl.fcntl(fd, fcntl.F_SETFL, fcntl.fcntl(fd, fcntl.F_GETFL) | os.O_NONBLOCK)


def judge(what, stdio, status, err, got, want, direction):
    """None when the run did what its build owes, else why not."""
    if stdio:
        if direction == "read" and got.endswith(QUIT):
            got = got[:-len(QUIT)]  # a read error ends the input
        if (status != 1 or f"{direction} error: {EAGAIN_REASON}" not in err
                or not want.startswith(got) or got == want):
            return (f"{what}: status {status}, stderr {err!r}, {len(got)} "
                    f"bytes, want status 1 and a proper start of the "
                    f"{len(want)}-byte transcript")
    elif status != 0 or err or got != want:
        return (f"{what}: status {status}, stderr {err!r}, {len(got)} bytes, "
                f"want status 0 and the whole {len(want)}-byte transcript")
    return None


def nonblocking_output_waits(cmd, stdio):
    data = LINE * 200000
    want = transcript(cmd, data)
    r, w = os.pipe()
    non_blocking(w)
    with file_of(data) as f:
        proc = subprocess.Popen(cmd, stdin=f, stdout=w, stderr=subprocess.PIPE)
    os.close(w)
    got = bytearray()  # read slowly, so that the pipe is now full, now not
    while chunk := os.read(r, 1 << 14):
        got += chunk
        time.sleep(0.002)
    os.close(r)
    err = proc.stderr.read().decode().replace("\r", "")
    status = proc.wait()
    return judge("non-blocking stdout", stdio, status, err, bytes(got), want,
                 "write")


def nonblocking_input_waits(cmd, stdio):
    lines = [b"%d 2 *\n" % i for i in range(10)]
    want = transcript(cmd, b"".join(lines))
    r, w = os.pipe()
    non_blocking(r)
    proc = subprocess.Popen(cmd, stdin=r, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    os.close(r)

    def feed():  # a line every 50 ms, as a driver that computes them
        for line in lines:
            time.sleep(0.05)
            try:
                os.write(w, line)
            except BrokenPipeError:
                break
        os.close(w)
    feeder = threading.Thread(target=feed)
    feeder.start()
    got, err = proc.communicate(timeout=600)
    feeder.join()
    err = err.decode().replace("\r", "")
    return judge("non-blocking stdin", stdio, proc.returncode, err, got, want,
                 "read")


def shared_stdin_is_handed_on(cmd, stdio):
    # The run ends at the byte 0xFF, on its own line; what follows is the
    # next command's.
    used = LINE + b"\xff\n"
    rest = b"".join(b"%d %d +\n" % (i, i) for i in range(30000))
    for start in (0, (2 << 30) + 8, (4 << 30) + 8):  # the file is sparse
        with tempfile.TemporaryFile() as f:
            f.seek(start)
            f.write(used + rest)
            f.seek(start)
            subprocess.run(cmd, stdin=f, stdout=subprocess.DEVNULL, check=True)
            got = f.read()  # the same open file: from where the program left it
        if got != rest:
            return (f"shared stdin from +{start}: the next reader got "
                    f"{len(got)} bytes, want the {len(rest)} after the run's end")
    return None


def read_error_cuts_no_line(cmd, stdio):
    # A read error in the middle of a line ends the run before that line:
    # the part read so far is not evaluated, as if the input had ended in
    # front of it. A socket whose peer went away with unread bytes says
    # ECONNRESET once the bytes sent before are read.
    whole = b"1 2 +\n"
    a, b = socket.socketpair()
    b.send(b"unread")   # waits, unread, in front of the peer a
    a.send(whole + b"0.5")
    a.close()           # b's next read after "0.5" fails
    proc = subprocess.run(cmd, stdin=b, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE)
    b.close()
    err = proc.stderr.decode().replace("\r", "")
    want = transcript(cmd, whole)
    if (proc.returncode != 1 or err.count("\n") != 1
            or "read error: Connection reset by peer" not in err
            or proc.stdout != want):
        return (f"read error in a line: status {proc.returncode}, stderr "
                f"{err!r}, stdout {proc.stdout[-60:]!r}, want status 1, "
                f"one read error and the transcript of {whole!r}")
    return None


def main(args):
    global QUIT
    stdio = args[:1] == ["--stdio"]
    args = args[1:] if stdio else args
    cmd = args[2:] + args[1:2]
    QUIT = facts.load(args[2:] + args[:1])["quit"]
    failed = 0
    for check in (nonblocking_output_waits, nonblocking_input_waits,
                  shared_stdin_is_handed_on, read_error_cuts_no_line):
        why = check(cmd, stdio)
        print(f"FAIL {why}" if why else f"ok   {check.__name__}")
        failed |= why is not None
    return failed


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
