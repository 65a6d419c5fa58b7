#!/usr/bin/env python3
"""Strict monophyly of PhyloTree haplogroups in trees of labelled samples.

    monophyly.py --phylotree phylotree17_rsrs_nodes.tsv --haplogroups labels.tsv --input input.fasta
                 --root <root leaf label> <name>=<newick> ...

A sample counts in its haplogroup and in every PhyloTree ancestor of it. A haplogroup with at
least 3 such samples is strictly monophyletic when the smallest clade holding all of them
(the tree hung from the root sequence's leaf) holds no other labelled sample. Prints, per
tree, the share of monophyletic haplogroups, the share not contradicted by the tree (strictly
monophyletic, or the union of whole children of a polytomy: a collapsed branch leaves the
group unresolved rather than split), and the split ones among M, N, R and their lettered
children (the top two PhyloTree levels below L3). Leaves named by input index are
mapped to sample names with --input (the FASTA keldo read, in order). --min-samples N
(default 3) sets the smallest group counted; --verbose 1 lists the split groups on stderr.
Standard library only.

On the whole phase 3 set (2,534 HaploGrep labels, all of which name a PhyloTree node or a node
plus private changes) this counts 605 groups of at least 3 samples and 849 of at least 2.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tree_scores import options_and_paths, parse_newick, phylo_node, phylo_parent, read_fasta, read_phylotree, reroot  # noqa: E402


def ancestors(label):
    node = phylo_node(label)
    out = []
    while node is not None:
        out.append(node)
        node = phylo_parent.get(node)
    return out


def top_levels():
    """M, N, R and their children whose names start with a letter of their own (C, D, A, B, HV...)."""
    kids = {}
    for node, parent in phylo_parent.items():
        kids.setdefault(parent, []).append(node)
    out = {'M', 'N', 'R'}
    for parent in ('M', 'N', 'R'):
        for child in kids.get(parent, []):
            if not child.startswith(parent) and re.match(r"^[A-Z]+$", child):
                out.add(child)
    return out


def main(argv):
    opts, trees = options_and_paths(argv)
    read_phylotree(opts['phylotree'])
    label_of = {}
    for line in open(opts['haplogroups']).read().splitlines()[1:]:
        f = line.split('\t')
        label_of[f[0]] = f[1]
    names, _ = read_fasta(opts['input'])
    sample_of = {str(k): nm for k, nm in enumerate(names)}
    top = top_levels()
    print('| tree | strictly monophyletic (>= %s samples) | not contradicted | split among M, N, R and their lettered'
          ' children |' % opts.get('min-samples', 3))
    print('|---|---|---|---|')
    for spec in trees:
        name, _, path = spec.partition('=')
        ch, _, lb, _ = parse_newick(open(path).read())
        lb = [sample_of.get(l, l) for l in lb]
        rch, rlb = reroot(ch, lb, sample_of.get(opts['root'], opts['root']))
        # Leaves below every node, as sets of labelled samples.
        order, stack = [], [0]
        while stack:
            n = stack.pop(); order.append(n); stack.extend(rch[n])
        below = {}
        for n in reversed(order):
            s = {rlb[n]} if rlb[n] in label_of else set()
            for c in rch[n]:
                s |= below[c]
            below[n] = frozenset(s)
        groups = {}
        for s in set().union(*below.values()):
            for h in ancestors(label_of[s]):
                groups.setdefault(h, set()).add(s)
        groups = {h: m for h, m in groups.items() if len(m) >= int(opts.get('min-samples', 3))}
        nodes = sorted(below, key=lambda n: len(below[n]))
        good, compatible, split = 0, 0, []
        for h, members in groups.items():
            smallest = next(n for n in nodes if members <= below[n])
            if below[smallest] == members:
                good += 1
                compatible += 1
                continue
            # Not contradicted: the group is a union of whole children of a polytomy.
            unresolved = all(below[c] <= members or not (below[c] & members) for c in rch[smallest])
            compatible += unresolved
            if h in top:
                split.append(h)
            if opts.get('verbose', '0') != '0':
                print('%s %s: %d samples, smallest clade %d' % (h, 'unresolved' if unresolved else 'split', len(members),
                                                               len(below[smallest])), file=sys.stderr)
        total = max(1, len(groups))
        print('| %s | %d/%d = %.1f%% | %d/%d = %.1f%% | %s |' % (
            name, good, len(groups), 100.0 * good / total, compatible, len(groups), 100.0 * compatible / total,
            ' '.join(sorted(split)) or 'none'))

if __name__ == '__main__':
    main(sys.argv[1:])
