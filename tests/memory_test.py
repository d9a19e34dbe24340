#!/usr/bin/env python3
"""Memory stays constant, however long the input.

    memory_test.py PROGRAM GENERATOR

Under valgrind the heap use (the C runtime's own buffers only) must be the
same for 1,000 and 20,000 lines, and without it the peak resident size must
be the same, give or take two pages, for 1,000 and 1,000,000 lines.
"""
import os
import re
import subprocess
import sys
import tempfile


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
        proc = subprocess.Popen([exe], stdin=i, stdout=subprocess.DEVNULL)
        _, status, usage = os.wait4(proc.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{exe}: status {status}")
    return usage.ru_maxrss


def main(exe, gen):
    with tempfile.TemporaryDirectory() as tmp:
        paths = {}
        for n in (1000, 20000, 1000000):
            paths[n] = os.path.join(tmp, f"{n}.in")
            generate(gen, n, paths[n])
        small, large = heap_use(exe, paths[1000]), heap_use(exe, paths[20000])
        print(f"heap: {small} (allocs, bytes) for 1,000 lines, {large} for 20,000")
        rss_small, rss_large = peak_kib(exe, paths[1000]), peak_kib(exe, paths[1000000])
        print(f"peak RSS: {rss_small} KiB for 1,000 lines, {rss_large} KiB for 1,000,000")
    ok = small == large and abs(rss_large - rss_small) <= 8
    print(f"memory: {int(ok)} passed, {int(not ok)} failed")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
