#!/usr/bin/env python3
"""Writes the rows of an aligned FASTA as a VCF against one of its rows, for measuring mode v.

usage: aligned_to_vcf.py ALIGNED.fasta REFERENCE_NAME OUT.vcf [SKIPPED_NAME ...]

Every row but the reference and the skipped ones (the root of a simulated set) becomes a sample
with one haploid call per record. A sample's differences are the runs of columns between the
columns where it shares the reference's letter (columns gapped in both do not part them):
REF is the reference's letters of the run, ALT the sample's, with the shared letter before the
run added to both when either would be empty (the one after it at the start of the sequence).
N runs are written as ALT letters N, so every sample's sequence (the row without its gaps)
is what keldo makes of it. Records of one position and REF are one record, its ALT alleles in
the order met. Standard library only; the contig is chrM.
"""
import sys


def rows(path):
    name, parts = None, []
    with open(path) as f:
        for line in f:
            line = line.rstrip("\r\n")
            if line.startswith(">"):
                if name is not None:
                    yield name, "".join(parts).upper()
                name, parts = line[1:].split()[0], []
            else:
                parts.append(line)
    if name is not None:
        yield name, "".join(parts).upper()


def differing_columns(row, ref):
    """Columns where the row differs from the reference, found a chunk at a time."""
    step = 64
    for start in range(0, len(ref), step):
        if row[start:start + step] != ref[start:start + step]:
            for c in range(start, min(start + step, len(ref))):
                if row[c] != ref[c]:
                    yield c


def changes(row, ref, position_of):
    """(1-based position, REF, ALT) of each run of differences of a row."""
    out = []
    columns = list(differing_columns(row, ref))
    k = 0
    while k < len(columns):
        first = last = columns[k]
        k += 1
        # Extend over columns that are differences or gapped in both, up to a shared letter.
        c = last + 1
        while c < len(ref):
            if k < len(columns) and columns[k] == c:
                last = c
                k += 1
            elif ref[c] == "-" and row[c] == "-":
                pass
            else:
                break
            c += 1
        ref_letters = ref[first:last + 1].replace("-", "")
        alt_letters = row[first:last + 1].replace("-", "")
        position = position_of[first]
        if not ref_letters or not alt_letters:
            before = first - 1
            while before >= 0 and ref[before] == "-":
                before -= 1
            if before >= 0:
                anchor = ref[before]
                ref_letters, alt_letters = anchor + ref_letters, anchor + alt_letters
                position = position_of[before]
            else:
                after = last + 1
                while ref[after] == "-":
                    after += 1
                ref_letters, alt_letters = ref_letters + ref[after], alt_letters + ref[after]
        out.append((position, ref_letters, alt_letters))
    return out


def main(aligned, reference_name, out_path, *skipped):
    ref = next(text for name, text in rows(aligned) if name == reference_name)
    # position_of[c]: the 1-based reference position of column c, or of the next letter after
    # it for a column gapped in the reference.
    position_of, letters = [], 0
    for letter in ref:
        position_of.append(letters + 1)
        letters += letter != "-"
    names, calls = [], {}  # (position, REF) -> {ALT: [sample indices]}
    for name, row in rows(aligned):
        if name == reference_name or name in skipped:
            continue
        if len(row) != len(ref):
            sys.exit(f"row {name} has {len(row)} columns, the reference {len(ref)}")
        for position, ref_letters, alt_letters in changes(row, ref, position_of):
            calls.setdefault((position, ref_letters), {}).setdefault(alt_letters, []).append(len(names))
        names.append(name)
    with open(out_path, "w") as out:
        out.write("##fileformat=VCFv4.2\n")
        out.write(f"##contig=<ID=chrM,length={letters}>\n")
        out.write('##FORMAT=<ID=GT,Number=1,Type=String,Description="Genotype">\n')
        out.write("#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\t" + "\t".join(names) + "\n")
        for (position, ref_letters), alleles in sorted(calls.items()):
            genotypes = ["0"] * len(names)
            for number, samples in enumerate(alleles.values(), 1):
                for sample in samples:
                    genotypes[sample] = str(number)
            out.write(f"chrM\t{position}\t.\t{ref_letters}\t{','.join(alleles)}\t.\tPASS\t.\tGT\t" + "\t".join(genotypes) + "\n")
    print(f"{out_path}: {len(names)} samples, {len(calls)} records")


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
