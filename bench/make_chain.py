#!/usr/bin/env python3
"""Writes a chain of genomes: sample k is rCRS with the first k of a list of substitutions, so
that the tree is one path as deep as there are samples (a caterpillar). The last two records
are rCRS and RSRS, as keldo's `f` mode expects them.

usage: make_chain.py <rCRS fasta> <RSRS fasta> <samples> <out fasta>
"""
import random
import sys


def read_fasta(path):
    return "".join(line.strip() for line in open(path) if not line.startswith(">"))


def main():
    rcrs_path, rsrs_path, count, out_path = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    rcrs, rsrs = read_fasta(rcrs_path), read_fasta(rsrs_path)
    rng = random.Random(7)
    # Positions away from the repeats and the placeholder, each changed once.
    positions = rng.sample([p for p in range(600, 16000) if rcrs[p - 1] in "ACGT" and p != 3107], count)
    sequence = list(rcrs)
    with open(out_path, "w") as out:
        for k, position in enumerate(positions, 1):
            old = sequence[position - 1]
            sequence[position - 1] = rng.choice([b for b in "ACGT" if b != old])
            out.write(f">chain{k}\n{''.join(sequence)}\n")
        out.write(f">rCRS\n{rcrs}\n>RSRS\n{rsrs}\n")


if __name__ == "__main__":
    main()
