"""The program's texts and limits for the tests in Python, as calc.h has
them: printed by the calc_facts program (tests/facts.cpp), run under the
launcher of the build. Texts come as bytes.

    facts = load(["path/to/calc_facts"] or launcher + [path])
"""
import json
import subprocess


def load(cmd):
    out = subprocess.run(cmd, stdout=subprocess.PIPE, check=True).stdout
    facts = json.loads(out.decode("ascii"))
    return {k: v.encode("latin-1") if isinstance(v, str) else v
            for k, v in facts.items()}
