#!/usr/bin/env python3
"""Writes a reproducible batch input for the calculator to stdout.

    gen_input.py [--seed N] [--lines N] [--shape SHAPE] [--facts PROGRAM]

Lines are postfix expressions over every operator (as src/calc.h lists
them, printed by tests/facts.cpp: PROGRAM, the calc_facts of a build, or
else compiled here); a few leave a value on the stack, a few take one back,
and about one in a hundred holds an error (unknown command, zero divisor).

generated: integers, short decimals and long digit runs (10 to 25 digits),
tokens apart by one blank or one tab.
exercise: as teachers and generators write exercise files: integers and
decimals of up to 19 digits, runs of blanks and tabs between tokens, often
in front of the first and behind the last; every line fits the line buffer.

The shapes that each stress one part of the program, none with a cut line:
valid: random valid lines: numbers of 1 to 20 digits, half of them with a
point, tokens apart by runs of blanks and tabs; no line errs.
short: two small integers and an operator, "3 4 +": the cost of a line.
long: lines of 86 to 98 bytes (the newline included) of such numbers and
operators, one blank apart.
errors: error-heavy lines: pops of an empty stack, zero divisors, unknown
commands, beside a few valid lines.
blank: nine blank lines in ten (each pops the empty stack and answers 0),
the tenth a short valid line.
"""
import argparse
import functools
import os
import random
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests"))
sys.dont_write_bytecode = True  # no tests/__pycache__ in the source tree
import facts  # noqa: E402


@functools.cache
def calc_facts(program=None):
    """The program's texts and limits (tests/facts.py): printed by the
    calc_facts program given, or else by tests/facts.cpp, compiled here with
    $CXX (c++ by default), so that the generator runs by hand without a build.
    """
    if program:
        return facts.load([program])
    with tempfile.TemporaryDirectory() as tmp:
        exe = os.path.join(tmp, "calc_facts")
        subprocess.run([os.environ.get("CXX", "c++"), "-std=c++20", "-I",
                        os.path.join(ROOT, "src"), "-o", exe,
                        os.path.join(ROOT, "tests", "facts.cpp")], check=True)
        return facts.load([exe])


def operators():
    """The operators the evaluator knows, one byte each, as a str."""
    return calc_facts()["operators"].decode("ascii")


# Set by main from calc_facts: the operators and the line buffer's bytes.
OPERATORS = ""
MAX_LINE = 0


def number(rng):
    kind = rng.random()
    if kind < 0.5:
        return str(rng.randint(0, 999))
    if kind < 0.85:
        return f"{rng.randint(0, 9999)}.{rng.randint(0, 999):0{rng.randint(1, 3)}d}"
    return "".join(rng.choice("0123456789") for _ in range(rng.randint(10, 25)))


def digits(rng, n):
    return str(rng.randint(1, 9)) + "".join(
        rng.choice("0123456789") for _ in range(n - 1))


def exercise_number(rng):
    """Short integers and decimals, and more often long ones."""
    kind = rng.random()
    if kind < 0.2:
        return str(rng.randint(0, 999))
    if kind < 0.4:
        return f"{rng.randint(0, 999)}.{digits(rng, rng.randint(1, 4))}"
    n = rng.randint(10, 19)  # all the digits, point or not
    if kind < 0.7:
        return digits(rng, n)
    whole = rng.randint(1, n - 1)
    return digits(rng, whole) + "." + digits(rng, n - whole)


def blanks(rng):
    """A run of one to four blanks and tabs, mostly blanks."""
    return "".join(rng.choice("   \t") for _ in range(rng.randint(1, 4)))


def expression(rng, operands, number):
    """A well-formed postfix expression of the given number of operands."""
    out = [number(rng)]
    for _ in range(operands - 1):
        out.append(number(rng))
        out.append(rng.choice(OPERATORS))
    return out


def generated_line(rng, tokens):
    sep = " " if rng.random() < 0.9 else "\t"
    return sep.join(tokens) + "\n"


def exercise_line(rng, tokens):
    line = "".join(blanks(rng) + t for t in tokens)
    if rng.random() < 0.5:
        line = line.lstrip(" \t")
    if rng.random() < 0.3:
        line += blanks(rng)
    return line + "\n"


def one_line(rng, left, number_of, line_of):
    """A line, and the values left on the stack after it."""
    tokens = expression(rng, rng.randint(1, 5), number_of)
    roll = rng.random()
    if roll < 0.05 and left < 50:
        tokens.insert(0, number_of(rng))  # leaves a value behind
        left += 1
    elif roll < 0.10 and left > 0:
        tokens.append(rng.choice(OPERATORS))  # takes one back
        left -= 1
    elif roll < 0.105:
        tokens.append("x")  # unknown command: the line gives no answer
        left += 1
    elif roll < 0.11:
        tokens += ["0", "/"]  # zero divisor
    return line_of(rng, tokens), left


def valid_number(rng):
    n = rng.randint(1, 20)
    if n == 1 or rng.random() < 0.5:
        return digits(rng, n)
    whole = rng.randint(1, n - 1)
    return digits(rng, whole) + "." + "".join(
        rng.choice("0123456789") for _ in range(n - whole))


def valid_line(rng):
    while True:
        line = exercise_line(rng, expression(rng, rng.randint(1, 4),
                                             valid_number))
        if len(line) < MAX_LINE:  # every line fits
            return line


def short_line(rng):
    return f"{rng.randint(0, 99)} {rng.randint(0, 99)} {rng.choice(OPERATORS)}\n"


def long_line(rng):
    """Numbers and operators, one blank apart, 86 to 98 bytes in all."""
    want = rng.randint(86, 98) - 1  # the bytes in front of the newline
    tokens = [number(rng)]
    while True:
        nxt = [number(rng), rng.choice(OPERATORS)]
        if len(" ".join(tokens + nxt)) > want:
            break
        tokens += nxt
    line = " ".join(tokens)
    # Widen the last number until the line is as long as wanted: digits
    # keep it valid and do not change the number of tokens.
    line = line[:len(tokens[0])] + "1" * (want - len(line)) + \
        line[len(tokens[0]):]
    return line + "\n"


def error_line(rng):
    """A line with one error or more, or now and then a valid one."""
    roll = rng.random()
    if roll < 0.3:
        return rng.choice(OPERATORS) + "\n"  # pops of the empty stack
    if roll < 0.5:
        return f"{rng.randint(0, 999)} {rng.choice(OPERATORS)}\n"
    if roll < 0.7:
        return f"{rng.randint(0, 999)} 0 /\n"  # zero divisor
    if roll < 0.9:
        return f"{rng.randint(0, 99)} {rng.choice('xq?%=')}\n"  # unknown
    return short_line(rng)


def blank_line(rng):
    return "\n" if rng.random() < 0.9 else short_line(rng)


SIMPLE = {"valid": valid_line, "short": short_line, "long": long_line,
          "errors": error_line, "blank": blank_line}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--lines", type=int, default=400000)
    ap.add_argument("--shape", choices=("generated", "exercise") +
                    tuple(SIMPLE), default="generated")
    ap.add_argument("--facts", help="the calc_facts program of a build")
    args = ap.parse_args()
    global OPERATORS, MAX_LINE
    OPERATORS = calc_facts(args.facts)["operators"].decode("ascii")
    MAX_LINE = calc_facts(args.facts)["max_line"]
    rng = random.Random(args.seed)
    if args.shape in SIMPLE:
        line_of = SIMPLE[args.shape]
        print("".join(line_of(rng) for _ in range(args.lines)), end="")
        return
    exercise = args.shape == "exercise"
    number_of = exercise_number if exercise else number
    line_of = exercise_line if exercise else generated_line
    left = 0  # values that earlier lines left on the stack
    lines = []
    for _ in range(args.lines):
        line, now_left = one_line(rng, left, number_of, line_of)
        while exercise and len(line) >= MAX_LINE:  # a file's lines all fit
            line, now_left = one_line(rng, left, number_of, line_of)
        lines.append(line)
        left = now_left
    print("".join(lines), end="")


if __name__ == "__main__":
    main()
