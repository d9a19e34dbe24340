#!/usr/bin/env python3
"""No lost output passes for success, wherever the write fails.

    write_limit_test.py [--every N] CALC_FACTS PROGRAM [LAUNCHER...]

Under an emulator, which starts slowly, --every N takes every Nth count of
lines only.

Runs the program on 1 to 440 empty lines, each under a file-size limit of 4,
8 and 12 KiB with SIGXFSZ ignored, so that the write that crosses the limit
fails with EFBIG at every place in the output: in a line, at a prompt, in
the closing banner, in the last flush. Every run must be honest: status 0,
the whole output and nothing on stderr; or status 1, one "write error" line
on stderr and an output that is an exact prefix of the whole one.
"""
import os
import resource
import signal
import subprocess
import sys
import tempfile

import facts

ERROR = b"postfix_nortation_calc: write error: File too large\n"


def limited(kib):
    def setup():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (kib * 1024, kib * 1024))
    return setup


def main(cmd, every, texts):
    # An empty line pops the empty stack and answers 0.
    empty_line = (texts["prompt"] + texts["stack_empty"] + texts["answer"]
                  + b"0\n")
    failures = 0
    runs = 0
    with tempfile.TemporaryDirectory() as tmp:
        out_path = os.path.join(tmp, "out")
        for kib in (4, 8, 12):
            for lines in range(1, 441, every):
                want = (texts["banner"] + empty_line * lines
                        + texts["prompt"] + texts["quit"])
                with open(out_path, "wb") as out:
                    res = subprocess.run(cmd, input=b"\n" * lines, stdout=out,
                                         stderr=subprocess.PIPE,
                                         preexec_fn=limited(kib),
                                         restore_signals=False)
                with open(out_path, "rb") as f:
                    got = f.read()
                runs += 1
                if res.returncode == 0:
                    ok = got == want and res.stderr == b""
                else:
                    ok = (res.returncode == 1 and res.stderr == ERROR
                          and want.startswith(got) and got != want)
                if not ok:
                    failures += 1
                    if failures <= 5:
                        print(f"FAIL {lines} lines under {kib} KiB: status "
                              f"{res.returncode}, {len(got)} of {len(want)} "
                              f"bytes, stderr {res.stderr!r}")
    print(f"write limit: {runs - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    args = sys.argv[1:]
    every = 1
    if args[0] == "--every":
        every = int(args[1])
        args = args[2:]
    launcher = args[2:]
    sys.exit(main(launcher + args[1:2], every, facts.load(launcher + args[:1])))
