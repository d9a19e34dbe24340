#!/usr/bin/env python3
"""Memory stays constant, however long the input.

    memory_test.py PROGRAM GENERATOR

Under valgrind the heap use (the C runtime's own buffers only) must be the
same for 1,000 and 20,000 lines. Without it, the peak resident size of the
program for 1,000,000 lines may exceed that for the first 1,000 of them by
at most 512 KiB: a leak of one byte a line would add 977 KiB. The peak is
taken by GNU time, which forks the program from its own small process: a
child that Python forked would report Python's size, which Linux keeps as
the high-water mark across exec.
"""
import os
import re
import subprocess
import sys
import tempfile

TIME = "/usr/bin/time"  # GNU time (Debian: time)
BOUND_KIB = 512


def generate(gen, lines, path):
    with open(path, "wb") as f:
        subprocess.run([sys.executable, gen, "--lines", str(lines)], stdout=f,
                       check=True)


def heap_use(exe, path):
    with open(path, "rb") as i:
        res = subprocess.run(["valgrind", "--error-exitcode=99", exe], stdin=i,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             text=True)
    if res.returncode != 0:
        sys.exit(f"valgrind: status {res.returncode}\n{res.stderr}")
    m = re.search(r"total heap usage: ([\d,]+) allocs, [\d,]+ frees, ([\d,]+) bytes",
                  res.stderr)
    return m.group(1), m.group(2)


def peak_kib(exe, path):
    with open(path, "rb") as i:
        res = subprocess.run([TIME, "-f", "%M", exe], stdin=i,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             text=True)
    if res.returncode != 0:
        sys.exit(f"{exe}: status {res.returncode}\n{res.stderr}")
    return int(res.stderr.split()[-1])


def main(exe, gen):
    if not os.access(TIME, os.X_OK):
        sys.exit(f"{TIME} is missing: install GNU time")
    with tempfile.TemporaryDirectory() as tmp:
        paths = {}
        for n in (1000, 20000, 1000000):
            paths[n] = os.path.join(tmp, f"{n}.in")
            generate(gen, n, paths[n])
        small, large = heap_use(exe, paths[1000]), heap_use(exe, paths[20000])
        print(f"heap: {small} (allocs, bytes) for 1,000 lines, {large} for 20,000")
        rss_small, rss_large = peak_kib(exe, paths[1000]), peak_kib(exe, paths[1000000])
        print(f"peak RSS: {rss_small} KiB for 1,000 lines, {rss_large} KiB for 1,000,000")
    ok = small == large and rss_large - rss_small <= BOUND_KIB
    print(f"memory: {int(ok)} passed, {int(not ok)} failed")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
