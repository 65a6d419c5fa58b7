#!/usr/bin/env python3
"""Compares keldo's KELDO_haplogrep.hsd with a HaploGrep "extended" report's input profiles.

usage: check_hsd.py KELDO_haplogrep.hsd REPORT.txt [rCRS.fasta]

Profiles are compared as sets of polymorphisms, deletion runs per position. Position 3107
(the rCRS placeholder, which keldo reports as no mutation) is left out on both sides. Prints
the share of identical profiles, every differing sample (whether both profiles give the same
sequence) and every remaining difference, by kind.

With the reference, each differing sample's stretch (the positions from its first to its last
differing token, widened by 30 on each side) is looked up in every report profile: when the
report writes the same letters of that stretch in more than one way, no rule that reads the
sequence around a change can give the report's notation for all of them, and the ways are
listed with their samples.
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


WINDOW = 30


def position_of(token):
    return int(re.match(r"\d+", token).group())


def local(reference, tokens, first, last):
    """The letters a profile gives at positions first..last (its tokens there applied), and
    those tokens."""
    inside = sorted((t for t in tokens if first <= position_of(t) <= last), key=lambda t: (position_of(t), t))
    letters = {p: reference[p - 1] for p in range(first, last + 1)}
    inserted = collections.defaultdict(str)
    for t in inside:
        m = re.fullmatch(r"(\d+)\.(\d+)([ACGT]+)", t)
        if m:
            inserted[int(m.group(1))] += m.group(3)
        else:
            letters[position_of(t)] = "" if t.endswith("d") else t[-1]
    return "".join(letters[p] + inserted[p] for p in range(first, last + 1)), " ".join(inside)


def contradictions(reference, theirs, sample, tokens):
    """Every way the report writes the letters of the sample's stretch around `tokens`."""
    first = max(1, min(map(position_of, tokens)) - WINDOW)
    last = min(len(reference), max(map(position_of, tokens)) + WINDOW)
    letters, _ = local(reference, theirs[sample], first, last)
    ways = collections.defaultdict(list)
    for other, profile_of in theirs.items():
        other_letters, notation = local(reference, profile_of, first, last)
        if other_letters == letters:
            ways[notation].append(other)
    return first, last, ways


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
            first, last, ways = contradictions(reference, theirs, s, ours[s] ^ theirs[s])
            if len(ways) > 1:
                print(f"  the report writes these letters of {first}-{last} in {len(ways)} ways:")
                for notation, samples in sorted(ways.items(), key=lambda x: -len(x[1])):
                    shown = " ".join(samples[:6]) + (" ..." if len(samples) > 6 else "")
                    print(f"    {len(samples):4d}  [{notation}]  {shown}")
    for s in common:
        for t in sorted(ours[s] - theirs[s]):
            kinds[("only keldo", kind(t), t)] += 1
        for t in sorted(theirs[s] - ours[s]):
            kinds[("only report", kind(t), t)] += 1
    for (side, k, t), n in sorted(kinds.items(), key=lambda x: (-x[1], x[0])):
        print(f"{n}\t{side}\t{k}\t{t}")


main()
