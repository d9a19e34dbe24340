#!/usr/bin/env python3
"""Writes a reproducible batch input for the calculator to stdout.

    gen_input.py [--seed N] [--lines N]

Lines are postfix expressions of integers, decimals and long digit runs over
every operator (as src/calc.h lists them); a few leave a value on the stack,
a few take one back, and about one in a hundred holds an error (unknown
command, zero divisor).
"""
import argparse
import os
import random
import re

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def read_operators():
    """The operators the evaluator knows, as src/calc.h lists them."""
    with open(os.path.join(ROOT, "src", "calc.h")) as f:
        return re.search(r'OPERATORS\[\] = "([^"]+)"', f.read()).group(1)


OPERATORS = read_operators()


def number(rng):
    kind = rng.random()
    if kind < 0.5:
        return str(rng.randint(0, 999))
    if kind < 0.85:
        return f"{rng.randint(0, 9999)}.{rng.randint(0, 999):0{rng.randint(1, 3)}d}"
    return "".join(rng.choice("0123456789") for _ in range(rng.randint(10, 25)))


def expression(rng, operands):
    """A well-formed postfix expression of the given number of operands."""
    out = [number(rng)]
    for _ in range(operands - 1):
        out.append(number(rng))
        out.append(rng.choice(OPERATORS))
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--lines", type=int, default=400000)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    left = 0  # values that earlier lines left on the stack
    lines = []
    for _ in range(args.lines):
        tokens = expression(rng, rng.randint(1, 5))
        roll = rng.random()
        if roll < 0.05 and left < 50:
            tokens.insert(0, number(rng))  # leaves a value behind
            left += 1
        elif roll < 0.10 and left > 0:
            tokens.append(rng.choice(OPERATORS))  # takes one back
            left -= 1
        elif roll < 0.105:
            tokens.append("x")  # unknown command: the line gives no answer
            left += 1
        elif roll < 0.11:
            tokens += ["0", "/"]  # zero divisor
        sep = " " if rng.random() < 0.9 else "\t"
        lines.append(sep.join(tokens) + "\n")
    print("".join(lines), end="")


if __name__ == "__main__":
    main()
