#!/usr/bin/env python3
"""Writes a large system file for the benchmarks: N races, skills and classes, with class lines
of short (one flag), long (one flag per skill) or N-flag strings."""

import argparse
import sys


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--races", type=int, required=True)
    parser.add_argument("--skills", type=int, required=True)
    parser.add_argument("--classes", type=int, required=True)
    parser.add_argument("--flags", default="short",
                        help="short (one flag), long (one per skill) or a number of flags")
    parser.add_argument("output")
    args = parser.parse_args()

    with open(args.output, "wb", buffering=1 << 20) as out:
        def section(key, lines):
            out.write(b"//" + key + b"\r\n")
            for line in lines:
                out.write(line + b"\r\n")
            out.write(b"//End\r\n")

        section(b"System", [b"Benchmark %d/%d/%d %s" % (args.races, args.skills, args.classes,
                                                          args.flags.encode())])
        section(b"RaceCount", [b"%d" % args.races])
        section(b"Races", (b"Race %d;+2,-2,+0,+0,+1,+0,Keen eyes\\Nimble\\Trait %d" % (i, i)
                           for i in range(args.races)))
        section(b"SkillCount", [b"%d" % args.skills])
        section(b"Skills", (b"Skill %d;%s" % (i, [b"Str", b"Dex", b"Con", b"Int", b"Wis",
                                                   b"Cha"][i % 6]) for i in range(args.skills)))
        section(b"ClassCount", [b"%d" % args.classes])
        length = args.skills if args.flags == "long" else int(args.flags) if args.flags != "short" else 1
        pattern = (b"O-O--OO-" * (length // 8 + 1))[:length]
        if args.flags == "short":
            flags = lambda i: b"O" if i % 2 else b"-"
        else:
            flags = lambda i: pattern
        section(b"Classes", (b"Class %d;d8;%s;OMM;4;%s" % (i, [b"1:1", b"3:4", b"1:2"][i % 3],
                                                          flags(i)) for i in range(args.classes)))
        section(b"Notes", [b"Generated for the benchmarks."])
        out.write(b"//EOF\r\n")


if __name__ == "__main__":
    sys.exit(main())
