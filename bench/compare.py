#!/usr/bin/env python3
"""Compares the batch speed of the working tree with a git revision.

    compare.py [REV] [--lines N] [--small N] [--pairs N] [--seed N]

Builds both with the same compiler call, runs them on the same generated
input in turn (several pairs), checks that their outputs are identical, and
prints the median ratio of CPU time (user + sys), the ratio of instructions
counted by callgrind on a smaller input, and the MB/s of output of each.
REV defaults to the last commit of the plain getc/printf/atof program.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

PLAIN = "2a738a72b3b808e4bfed53a58ebb8141f567587e"
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def build(src, exe):
    sources = sorted(os.path.join(src, "src", f)
                     for f in os.listdir(os.path.join(src, "src"))
                     if f.endswith(".cpp"))
    cxx = os.environ.get("CXX", "g++")
    subprocess.run([cxx, "-std=c++20", "-O2", "-o", exe] + sources, check=True)


def run(exe, infile, outfile):
    """Runs exe once; returns (CPU seconds, wall seconds)."""
    with open(infile, "rb") as i, open(outfile, "wb") as o:
        start = time.monotonic()
        proc = subprocess.Popen([exe], stdin=i, stdout=o)
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{exe} failed")
    return usage.ru_utime + usage.ru_stime, wall


def instructions(exe, infile):
    with open(infile, "rb") as i:
        res = subprocess.run(
            ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
             exe], stdin=i, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
            check=True, text=True)
    return int(re.search(r"Collected : (\d+)", res.stderr).group(1))


def same(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        while True:
            x, y = fa.read(1 << 20), fb.read(1 << 20)
            if x != y:
                return False
            if not x:
                return True


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("rev", nargs="?", default=PLAIN)
    ap.add_argument("--lines", type=int, default=400000)
    ap.add_argument("--small", type=int, default=40000)
    ap.add_argument("--pairs", type=int, default=7)
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()

    with tempfile.TemporaryDirectory() as tmp:
        base_src = os.path.join(tmp, "base")
        subprocess.run(["git", "-C", ROOT, "worktree", "add", "-q", "--detach",
                        base_src, args.rev], check=True)
        try:
            build(base_src, os.path.join(tmp, "base.exe"))
        finally:
            subprocess.run(["git", "-C", ROOT, "worktree", "remove", "--force",
                            base_src], check=True)
        build(ROOT, os.path.join(tmp, "new.exe"))

        gen = os.path.join(ROOT, "bench", "gen_input.py")
        big, small = os.path.join(tmp, "big.in"), os.path.join(tmp, "small.in")
        for path, n in ((big, args.lines), (small, args.small)):
            with open(path, "wb") as f:
                subprocess.run([sys.executable, gen, "--seed", str(args.seed),
                                "--lines", str(n)], stdout=f, check=True)

        exes = {k: os.path.join(tmp, k + ".exe") for k in ("base", "new")}
        outs = {k: os.path.join(tmp, k + ".out") for k in exes}
        cpu = {k: [] for k in exes}
        wall = {k: [] for k in exes}
        for _ in range(args.pairs):
            for k in ("base", "new"):
                c, w = run(exes[k], big, outs[k])
                cpu[k].append(c)
                wall[k].append(w)
        if not same(outs["base"], outs["new"]):
            sys.exit("outputs differ")
        out_mb = os.path.getsize(outs["new"]) / 1e6

        ratios = [n / b for n, b in zip(cpu["new"], cpu["base"])]
        ins = {k: instructions(exes[k], small) for k in exes}
        print(f"input: {args.lines} lines, seed {args.seed}; "
              f"output {out_mb:.1f} MB, identical")
        for k in ("base", "new"):
            print(f"{k:5} median CPU {statistics.median(cpu[k]):.3f} s, "
                  f"{out_mb / statistics.median(wall[k]):.0f} MB/s of output, "
                  f"{ins[k]:,} instructions on {args.small} lines")
        print(f"CPU time new/base: median {statistics.median(ratios):.3f} "
              f"over {args.pairs} pairs ({1 / statistics.median(ratios):.2f}x)")
        print(f"instructions new/base: {ins['new'] / ins['base']:.3f} "
              f"({ins['base'] / ins['new']:.2f}x)")


if __name__ == "__main__":
    main()
