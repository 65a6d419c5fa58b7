#!/usr/bin/env python3
"""Haplogroups through the whole program: runs `keldo --haplogroups` on real sets and compares
KELDO_haplogroups.tsv with published labels, exactly and at the top level.

usage: haplogroups_whole_run.py KELDO DATA_DIR [REPORT.md]
  KELDO     a Release build of keldo
  DATA_DIR  the shared mtdna folder (samples/, haplogroups/, examples from the checkout)
  REPORT    the report to extend: its section from the marker below on is replaced
The sets: 1000 Genomes phase 3 (HaploGrep's calls, all 2,534 samples), global-genbank-45
(submitters' labels) and africa-barbieri-340 (the publication's labels).
"""
import collections
import os
import re
import subprocess
import sys
import tempfile
import time

MARKER = "<!-- whole-program check: bench/haplogroups_whole_run.py -->"
keldo, data = sys.argv[1], sys.argv[2]
report = sys.argv[3] if len(sys.argv) > 3 else None
checkout = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
rcrs = os.path.join(checkout, "examples", "rCRS.fasta")
rsrs = os.path.join(checkout, "examples", "RSRS.fasta")


def top_level(name):
    """As keldo's top_level_haplogroup: leading capitals, L with its digit; a name joining
    top-level groups (L3'4) and a name without a leading capital are their own top level."""
    end = len(re.match(r"[A-Z]*", name).group(0))
    if end == 0:
        return name
    if name[:end] == "L" and name[end:end + 1].isdigit():
        end += 1
    return name if name[end:end + 1] == "'" else name[:end]


def labels(path, column):
    with open(path) as f:
        header = next(f).rstrip("\n").split("\t")
        index = header.index(column)
        return {row[0]: row[index] for row in (l.rstrip("\n").split("\t") for l in f)}


def run(fasta, workdir):
    start = time.time()
    done = subprocess.run([keldo, "--haplogroups", "--out-dir", workdir, "f", fasta, rcrs, rsrs],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        sys.exit(f"keldo failed on {fasta}: {done.stderr}")
    seconds = time.time() - start
    calls = {}
    with open(os.path.join(workdir, "KELDO_haplogroups.tsv")) as f:
        next(f)
        for line in f:
            index, sample, haplogroup, top, score = line.rstrip("\n").split("\t")[:5]
            calls[sample] = (haplogroup, top, float(score))
    summary = done.stderr[done.stderr.find("haplogroups: "):]
    return calls, seconds, summary


def compare(title, calls, truth, seconds, summary):
    samples = [s for s in truth if s in calls]
    exact = sum(calls[s][0] == truth[s] for s in samples)
    top = sum(calls[s][1] == top_level(truth[s]) for s in samples)
    pairs = collections.Counter((truth[s], calls[s][0]) for s in samples if calls[s][0] != truth[s])
    scores = collections.defaultdict(list)
    for s in samples:
        if calls[s][0] != truth[s]:
            scores[(truth[s], calls[s][0])].append(calls[s][2])
    n = len(samples)
    lines = [f"### {title}", "",
             "| measure | samples | share |", "|---|---|---|",
             f"| compared | {n} | |",
             f"| same haplogroup | {exact} | {100 * exact / n:.2f} % |",
             f"| same top-level haplogroup | {top} | {100 * top / n:.2f} % |",
             f"| whole run, wall time | | {seconds:.1f} s |", "",
             f"Most frequent disagreements ({len(pairs)} pairs, up to ten; keldo's mean score):", "",
             "| label | keldo | samples | keldo score |", "|---|---|---|---|"]
    for (want, got), count in sorted(pairs.items(), key=lambda p: (-p[1], p[0]))[:10]:
        lines.append(f"| {want} | {got} | {count} | {sum(scores[(want, got)]) / count:.4f} |")
    lines += ["", "keldo's summary on stderr (long lines cut at 300 characters):", "", "```"]
    lines += [l if len(l) <= 300 else l[:300] + " ..." for l in summary.strip().splitlines()] + ["```", ""]
    return lines, exact / n, top / n


def main():
    sets = [
        ("1000 Genomes phase 3, all 2,534 samples (HaploGrep's calls)",
         os.path.join(data, "samples/1kg-phase3-2534/1kg-phase3-2534.fasta"),
         labels(os.path.join(data, "haplogroups/1kg-phase3-2534.tsv"), "haplogroup")),
        ("global-genbank-45 (submitters' labels)", os.path.join(checkout, "examples/global-genbank-45.fasta"),
         labels(os.path.join(data, "haplogroups/global-genbank-45.tsv"), "haplogroup")),
        ("africa-barbieri-340 (the publication's labels)",
         os.path.join(data, "samples/africa-barbieri-340/africa-barbieri-340.fasta"),
         labels(os.path.join(data, "haplogroups/africa-barbieri-340.tsv"), "haplogroup")),
    ]
    out = [MARKER, "", "## Through the whole program", "",
           "`bench/haplogroups_whole_run.py` (keldo `--haplogroups`, rCRS and RSRS as reference and root): "
           "each sample's call in `KELDO_haplogroups.tsv` against its label. Wall times on "
           f"{os.cpu_count()} cores at load average {os.getloadavg()[0]:.1f} when the check started.", ""]
    with tempfile.TemporaryDirectory() as tmp:
        for title, fasta, truth in sets:
            key = os.path.basename(fasta).split(".")[0]
            workdir = os.path.join(tmp, key)
            os.mkdir(workdir)
            calls, seconds, summary = run(fasta, workdir)
            lines, exact, top = compare(title, calls, truth, seconds, summary)
            out += lines
            print(f"{key}: exact {100 * exact:.2f} %, top level {100 * top:.2f} %")
    text = "\n".join(out)
    if report:
        old = open(report).read() if os.path.exists(report) else ""
        old = old.split(MARKER)[0].rstrip("\n")
        with open(report, "w") as f:
            f.write((old + "\n\n" if old else "") + text)
    else:
        print(text)


main()
