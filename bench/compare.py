#!/usr/bin/env python3
"""Compares the batch speed of the working tree with the plain build of the
same tree (bench/plain.cpp: its prompt loop, evaluator and scanner over getc,
printf and atof), or with a git revision.

    compare.py [REV] [--lines N] [--small N] [--pairs N] [--seed N]
               [--shape SHAPE]... [--stdio]

Builds both with the same compiler call (the Release build's), runs them on the same input in turn
(several pairs), writing to a regular file and to /dev/null, checks that
their outputs are identical, and prints for each the median ratio of CPU
time (user + sys) over the pairs and the MB/s of output, then the ratio of
instructions counted by callgrind on a smaller input. It does so on each
shape of input that bench/gen_input.py makes (or those given with --shape),
and closes with a table of the ratios, to a file, with the instruction
counts. --stdio measures the build of standard C alone (CALC_STDIO).
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The inputs, as bench/gen_input.py --shape makes them: its own mix, one
# shaped like real exercise files, then one for each part of the program's
# work: random valid lines, short lines, long lines, errors, blank lines.
SHAPES = ("generated", "exercise", "valid", "short", "long", "errors",
          "blank")


# The compiler call of the Release build as CMakeLists.txt makes it, so that
# the figures are those of the program users run: CMake's Release flags
# (-O3 -DNDEBUG: number_text.cpp's asserts are off), Debian's hardening and
# the link-time optimisation across the modules.
RELEASE_FLAGS = ["-O3", "-DNDEBUG", "-D_FORTIFY_SOURCE=2",
                 "-fstack-protector-strong", "-fPIE", "-pie",
                 "-Wl,-z,relro,-z,now", "-flto=auto"]


def build(src, exe, sources=None, defines=()):
    sources = sources or sorted(os.path.join(src, "src", f)
                                for f in os.listdir(os.path.join(src, "src"))
                                if f.endswith(".cpp"))
    cxx = os.environ.get("CXX", "g++")
    subprocess.run([cxx, "-std=c++20"] + RELEASE_FLAGS +
                   ["-I", os.path.join(src, "src"), "-o", exe] +
                   [f"-D{d}" for d in defines] + sources, check=True)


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
    ap.add_argument("rev", nargs="?")
    ap.add_argument("--lines", type=int, default=400000)
    ap.add_argument("--small", type=int, default=20000)
    ap.add_argument("--pairs", type=int, default=11)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--shape", action="append", choices=SHAPES)
    ap.add_argument("--stdio", action="store_true")
    args = ap.parse_args()
    defines = ("CALC_STDIO",) if args.stdio else ()

    with tempfile.TemporaryDirectory() as tmp:
        if args.rev is None:
            build(ROOT, os.path.join(tmp, "base.exe"),
                  [os.path.join(ROOT, p) for p in (
                      "src/postfix_nortation_calc.cpp", "src/getop.cpp",
                      "bench/plain.cpp")])
        else:
            base_src = os.path.join(tmp, "base")
            subprocess.run(["git", "-C", ROOT, "worktree", "add", "-q",
                            "--detach", base_src, args.rev], check=True)
            try:
                build(base_src, os.path.join(tmp, "base.exe"),
                      defines=defines)
            finally:
                subprocess.run(["git", "-C", ROOT, "worktree", "remove",
                                "--force", base_src], check=True)
        build(ROOT, os.path.join(tmp, "new.exe"), defines=defines)

        # The operators and the line buffer's bytes, for the generator.
        facts = os.path.join(tmp, "calc_facts")
        build(ROOT, facts, [os.path.join(ROOT, "tests", "facts.cpp")])
        exes = {k: os.path.join(tmp, k + ".exe") for k in ("base", "new")}
        rows = [measure(args, tmp, exes, facts, shape)
                for shape in args.shape or SHAPES]
    print(f"\nbase/new{' (new: standard C alone)' if args.stdio else ''}, "
          f"to a file; instructions on {args.small} lines")
    print(f"  {'shape':10} {'CPU':>7} {'instructions':>12} {'base':>15} "
          f"{'new':>15}")
    for shape, ratio, ins in rows:
        print(f"  {shape:10} {ratio:6.2f}x {ins['base'] / ins['new']:11.2f}x "
              f"{ins['base']:15,} {ins['new']:15,}")


def measure(args, tmp, exes, facts, shape):
    """Runs both builds on one shape of input and prints the figures;
    returns the shape, the median CPU ratio to a file, and the instructions.
    """
    gen = os.path.join(ROOT, "bench", "gen_input.py")
    big, small = os.path.join(tmp, "big.in"), os.path.join(tmp, "small.in")
    for path, n in ((big, args.lines), (small, args.small)):
        with open(path, "wb") as f:
            subprocess.run([sys.executable, gen, "--seed", str(args.seed),
                            "--lines", str(n), "--shape", shape,
                            "--facts", facts],
                           stdout=f, check=True)

    outs = {k: os.path.join(tmp, k + ".out") for k in exes}
    # A regular file, as a grader writes, and the null device, which
    # leaves the program's own work alone.
    sinks = {"to a file": None, "to /dev/null": os.devnull}
    cpu = {(s, k): [] for s in sinks for k in exes}
    wall = {(s, k): [] for s in sinks for k in exes}
    for _ in range(args.pairs):
        for s, dev in sinks.items():
            for k in ("base", "new"):
                c, w = run(exes[k], big, dev or outs[k])
                cpu[s, k].append(c)
                wall[s, k].append(w)
    if not same(outs["base"], outs["new"]):
        sys.exit(f"outputs differ on the {shape} input")
    out_mb = os.path.getsize(outs["new"]) / 1e6
    ins = {k: instructions(exes[k], small) for k in exes}

    print(f"{shape} input: {args.lines} lines, seed {args.seed}; "
          f"output {out_mb:.1f} MB, identical")
    for s in sinks:
        for k in ("base", "new"):
            print(f"  {s:12} {k:4} median CPU "
                  f"{statistics.median(cpu[s, k]):.3f} s, "
                  f"{out_mb / statistics.median(wall[s, k]):.0f} MB/s")
        ratios = [b / n for n, b in zip(cpu[s, "new"], cpu[s, "base"])]
        print(f"  {s:12} CPU base/new: median "
              f"{statistics.median(ratios):.2f}x over {args.pairs} pairs")
    print(f"  instructions on {args.small} lines: base {ins['base']:,}, "
          f"new {ins['new']:,}, base/new {ins['base'] / ins['new']:.2f}x")
    file_ratios = [b / n for n, b in zip(cpu["to a file", "new"],
                                         cpu["to a file", "base"])]
    return shape, statistics.median(file_ratios), ins


if __name__ == "__main__":
    main()
