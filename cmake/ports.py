#!/usr/bin/env python3
"""Prints the names of the other systems, one per line: the configure presets
of CMakePresets.json that inherit, at any depth, the hidden preset "port".
The Makefile and CI take the list of systems from here.

With --packages, prints instead the Debian packages that their builds and
tests need, as each preset names them under "vendor": "debian.org/packages"."""
import json
import os
import sys

path = os.path.join(os.path.dirname(__file__), "..", "CMakePresets.json")
with open(path) as f:
    presets = {p["name"]: p for p in json.load(f)["configurePresets"]}


def is_port(name):
    parents = presets[name].get("inherits", [])
    parents = [parents] if isinstance(parents, str) else parents
    return any(p == "port" or is_port(p) for p in parents)


ports = [n for n, p in presets.items() if not p.get("hidden") and is_port(n)]
if sys.argv[1:] == ["--packages"]:
    needs = (presets[n].get("vendor", {}).get("debian.org/packages", [])
             for n in ports)
    print("\n".join(dict.fromkeys(p for ps in needs for p in ps)))
else:
    print("\n".join(ports))
