#!/usr/bin/env python3
"""Writes a FASTA set of the bundled example genomes with N unrelated genomes mixed in.

    bench/make_unrelated.py N OUT.fasta [--seed S]

The unrelated genomes cycle through four kinds: a random sequence of mitogenome length, the
reverse complement of an example genome, an example genome rotated by a random offset, and
another species' mitogenome (../shared/data/mtdna/outgroups/*.fasta beside the checkout). They are spread
evenly among the 43 samples of examples/global-genbank-45.fasta; the reference (rCRS) and the
root (RSRS) stay the last two records, so the file runs as `keldo f OUT.fasta`.
"""
import glob
import os
import random
import sys

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUTGROUPS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shared", "data", "mtdna", "outgroups")


def read_fasta(path):
    records, name, lines = [], None, []
    with open(path) as f:
        for line in f:
            line = line.rstrip("\r\n")
            if line.startswith(">"):
                if name is not None:
                    records.append((name, "".join(lines)))
                name, lines = line, []
            else:
                lines.append(line.strip().upper())
    if name is not None:
        records.append((name, "".join(lines)))
    return records


def reverse_complement(s):
    return s[::-1].translate(str.maketrans("ACGTRYKMBVDHN", "TGCAYRMKVBHDN"))


def unrelated(k, rng, samples, outgroups):
    kind = k % 4
    base_name, base = samples[rng.randrange(len(samples))]
    if kind == 0:
        return f">random-{k}", "".join(rng.choice("ACGT") for _ in range(16569))
    if kind == 1:
        return f">revcomp-{k} {base_name[1:40]}", reverse_complement(base)
    if kind == 2:
        cut = rng.randrange(1000, len(base) - 1000)
        return f">rotated-{k} by {cut} {base_name[1:40]}", base[cut:] + base[:cut]
    name, seq = outgroups[(k // 4) % len(outgroups)]
    return f">outgroup-{k} {name[1:40]}", seq


def main():
    args = sys.argv[1:]
    seed = 1
    if "--seed" in args:
        i = args.index("--seed")
        seed = int(args[i + 1])
        del args[i : i + 2]
    if len(args) != 2:
        sys.exit(__doc__)
    count, out = int(args[0]), args[1]
    rng = random.Random(seed)
    records = read_fasta(os.path.join(REPO, "examples/global-genbank-45.fasta"))
    samples, tail = records[:-2], records[-2:]
    outgroups = [r for p in sorted(glob.glob(os.path.join(OUTGROUPS, "*.fasta"))) for r in read_fasta(p)]
    extra = [unrelated(k, rng, samples, outgroups) for k in range(count)]
    mixed, step = [], (len(samples) + 1) / (count + 1) if count else 0
    e = 0
    for i, record in enumerate(samples):
        while e < count and (e + 1) * step <= i + 1 and count <= len(samples):
            mixed.append(extra[e]); e += 1
        mixed.append(record)
    mixed.extend(extra[e:])  # more unrelated genomes than samples: the rest go last
    with open(out, "w") as f:
        for name, seq in mixed + tail:
            f.write(name + "\n")
            for i in range(0, len(seq), 70):
                f.write(seq[i : i + 70] + "\n")


if __name__ == "__main__":
    main()
