#!/usr/bin/env python3
"""A build for another system must give the bytes of the x86-64 build.

    differential.py REFERENCE PROGRAM [LAUNCHER...]

Runs both programs (PROGRAM under LAUNCHER, such as wine or qemu-s390x) on
the same inputs and compares stdout and the status byte for byte:
  - 10,000 generated lines of every operator (bench/gen_input.py);
  - 10,000 lines A B / C - where C is the decimal expansion of the double
    nearest A / B, so that a quotient rounded twice answers a tiny value
    where IEEE double arithmetic answers 0;
  - lines that overflow to inf and make NaNs from it;
  - random byte streams: CR, LF, 0x1A, NUL, tabs, bytes from 0x80 up, long
    lines, and 0xFF, which ends the run.
Prints identical lines / all lines for each input. Fails when REFERENCE has
not been built (the reference test builds it first).
"""
import os
import random
import subprocess
import sys
from decimal import Decimal

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "bench"))
sys.dont_write_bytecode = True  # no bench/__pycache__ in the source tree
from gen_input import operators  # noqa: E402

GEN = os.path.join(HERE, "..", "bench", "gen_input.py")


def generated():
    return subprocess.run([sys.executable, GEN, "--seed", "3", "--lines",
                           "10000"], check=True, capture_output=True).stdout


def double_rounding(rng):
    lines = []
    while len(lines) < 10000:
        a = rng.randint(1, 10**11)
        b = Decimal(f"{rng.randint(1, 99999)}.{rng.randint(0, 10**8):08d}")
        if b == 0:
            continue
        q = float(a) / float(b)
        c = format(Decimal(q), "f")[:60]  # exact, or close: both are tested
        lines.append(f"{a} {b} / {c} -\n")
    return "".join(lines).encode()


def nans(rng):
    big = "1" + "0" * 30
    lines = []
    for _ in range(200):
        lines.append(f"{big} {big} * {big} * {big} * {big} * {big} * 0\n")
        lines.append(f"{big} * {big} * {big} * {big} * {big} * 0\n")
        lines.append(rng.choice(["0 *\n", "0 * 1 +\n", "0 0 - *\n"]))
        lines.append(f"{big} {big} * {big} * {big} * {big} * {big} * 0\n")
        lines.append(f"{big} * {big} * {big} * {big} * {big} * 0\n")
        lines.append("0 0 - * / 7 *\n")
    return "".join(lines).encode()


def noise(rng, size, end_byte):
    alphabet = (b"0123456789" * 4 + operators().encode() +
                b" \t\n.\r\x1a\x00x\x0b\x0c\x80\xc3\xfe")
    data = bytearray(rng.choice(alphabet) for _ in range(size))
    for _ in range(size // 500):  # a few lines longer than the buffer
        at = rng.randrange(len(data))
        data[at:at] = b"1" * rng.randint(95, 210)
    if end_byte:
        data.insert(rng.randrange(len(data)), 0xFF)
    return bytes(data)


def run(cmd, data):
    res = subprocess.run(cmd, input=data, capture_output=True, timeout=600)
    return res.returncode, res.stdout


def main(ref, exe, launcher):
    if not os.path.exists(ref):
        print(f"FAIL: no reference build at {ref}")
        return 1
    rng = random.Random(8)
    inputs = [("generated lines", generated()),
              ("A B / C - lines", double_rounding(rng)),
              ("inf and NaN lines", nans(rng)),
              ("random bytes", noise(rng, 200000, False))]
    inputs += [(f"random bytes ending at 0xFF #{k}", noise(rng, 3000, True))
               for k in range(5)]
    failed = 0
    for name, data in inputs:
        want_status, want = run([ref], data)
        got_status, got = run(launcher + [exe], data)
        want_lines, got_lines = want.split(b"\n"), got.split(b"\n")
        same = sum(1 for w, g in zip(want_lines, got_lines) if w == g)
        ok = want == got and want_status == got_status
        failed += not ok
        print(f"{'ok  ' if ok else 'FAIL'} {name}: {same} / {len(want_lines)}"
              f" lines identical, status {got_status} (want {want_status})")
        if not ok:
            for w, g in zip(want_lines, got_lines):
                if w != g:
                    print(f"  first difference: want {w!r}\n"
                          f"                    got  {g!r}")
                    break
    print(f"differential: {len(inputs) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3:]))
