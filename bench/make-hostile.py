#!/usr/bin/env python3
"""Writes a hostile system file for the benchmarks: the shipped default.stm with one field made
huge, to show that no command of the window freezes on it.

  race-ability  the first race's abilities: one run of 50 MB without a blank or a backslash
  skill-key     the key ability of Climb, a class skill of six of the eleven classes: 50 MB
  backslashes   the first race's abilities: ten million backslashes, ten million list lines
"""

import argparse
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MB = 1000 * 1000


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("kind", choices=["race-ability", "skill-key", "backslashes"])
    parser.add_argument("output")
    args = parser.parse_args()
    with open(os.path.join(ROOT, "systems", "default.stm"), "rb") as f:
        lines = f.read().split(b"\r\n")
    if args.kind == "skill-key":
        at = lines.index(b"Climb;Str")
        lines[at] = b"Climb;" + b"K" * (50 * MB)
    else:
        at = lines.index(b"//Races") + 1
        head = lines[at][:lines[at].index(b";") + 19]  # the name and the six adjustments
        lines[at] = head + (b"x" * (50 * MB) if args.kind == "race-ability" else b"\\" * (10 * MB))
    with open(args.output, "wb") as out:
        out.write(b"\r\n".join(lines))


if __name__ == "__main__":
    sys.exit(main())
