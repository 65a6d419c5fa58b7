#!/usr/bin/env python3
"""Compares keldo's KELDO_haplogrep.hsd with a HaploGrep "extended" report's input profiles.

usage: check_hsd.py KELDO_haplogrep.hsd REPORT.txt [rCRS.fasta]

Profiles are compared as sets of polymorphisms, deletion runs per position. Position 3107
(the rCRS placeholder, which keldo reports as no mutation) is left out on both sides. Prints
the share of identical profiles, every differing sample (whether both profiles give the same
sequence) and every remaining difference, by kind.
"""
import collections
import re
import sys


def expand(token):
    m = re.fullmatch(r"(\d+)-(\d+)d", token)
    if m:
        return [f"{p}d" for p in range(int(m.group(1)), int(m.group(2)) + 1)]
    return [token]


def profile(tokens):
    out = set()
    for t in tokens:
        for e in expand(t.strip()):
            if e and not re.fullmatch(r"3107\D.*", e):
                out.add(e)
    return out


def kind(token):
    if token.endswith("d"):
        return "deletion"
    if "." in token:
        return "insertion"
    return "substitution"


def apply(reference, tokens):
    """The sequence a profile gives when applied to the reference (3107 left as it is)."""
    letters = {p: c for p, c in enumerate(reference, 1)}
    inserted = collections.defaultdict(str)
    for t in tokens:
        m = re.fullmatch(r"(\d+)\.(\d+)([ACGT]+)", t)
        if m:
            inserted[int(m.group(1))] += m.group(3)
        elif t.endswith("d"):
            letters[int(t[:-1])] = ""
        else:
            letters[int(t[:-1])] = t[-1]
    return "".join(letters[p] + inserted[p] for p in range(1, len(reference) + 1))


def main():
    ours = {}
    with open(sys.argv[1]) as f:
        next(f)
        for line in f:
            fields = line.rstrip("\n").split("\t")
            ours[fields[0]] = profile(fields[3:])
    theirs = {}
    with open(sys.argv[2]) as f:
        next(f)
        for line in f:
            fields = line.rstrip("\n").split("\t")
            theirs[fields[0]] = profile(fields[-1].split())
    common = [s for s in theirs if s in ours]
    same = sum(ours[s] == theirs[s] for s in common)
    print(f"{same} of {len(common)} profiles identical ({100.0 * same / max(1, len(common)):.2f}%)")
    reference = "".join(l.strip() for l in open(sys.argv[3]) if not l.startswith(">")) if len(sys.argv) > 3 else None
    kinds = collections.Counter()
    if reference:
        differing = [s for s in common if ours[s] != theirs[s]]
        same_sequence = sum(apply(reference, ours[s]) == apply(reference, theirs[s]) for s in differing)
        print(f"of the {len(differing)} differing profiles, {same_sequence} give the same sequence (another placement of one event)")
        for s in differing:
            outcome = "same sequence" if apply(reference, ours[s]) == apply(reference, theirs[s]) else "different sequence"
            print(f"{outcome}: {s}: keldo {sorted(ours[s] - theirs[s])} report {sorted(theirs[s] - ours[s])}")
    for s in common:
        for t in sorted(ours[s] - theirs[s]):
            kinds[("only keldo", kind(t), t)] += 1
        for t in sorted(theirs[s] - ours[s]):
            kinds[("only report", kind(t), t)] += 1
    for (side, k, t), n in sorted(kinds.items(), key=lambda x: (-x[1], x[0])):
        print(f"{n}\t{side}\t{k}\t{t}")


main()
