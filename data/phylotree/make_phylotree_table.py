#!/usr/bin/env python3
"""Build keldo's haplogroup table from PhyloTree Build 17 in rCRS notation.

Usage: make_phylotree_table.py PHYLOTREE_RCRS_XML OUT_DIR

Reads the XML that haplogroup classifiers ship (the tree re-rooted at rCRS's haplogroup
H2a2a1, every mutation written relative to rCRS) and writes two files into OUT_DIR:

  phylotree17.tsv          haplogroup, parent, changes; rooted at mt-MRCA, parents first
  phylotree17_weights.tsv  mutation, phylogenetic weight

A haplogroup's expected profile is the set of items its path from the XML's root collects:
a mutation X adds X; a back mutation X! removes X and adds the item "X!", which a sample
matches by not carrying X. The table stores, per haplogroup, the changes from its parent
in the tree rooted at mt-MRCA, in the same notation:
  X   the haplogroup gains X (an expected absence X! ends)
  X!  the haplogroup loses X: from here on X is expected absent
  -X  the item X (a mutation or an expected absence) ends without a trace; these are the
      branches between mt-MRCA and H2a2a1, where the XML's root sits
The root row lists mt-MRCA's whole profile.

Weights follow the rule behind PhyloTree-based classifiers' weight files: a mutation that
occurs n times in the tree weighs 10 - 9 ln(n) / ln(n_max), rounded to one decimal, where
n_max is the count of the most frequent mutation. Labels are counted as written, so a
back mutation X! has a weight of its own.
"""
import collections
import math
import os
import re
import sys
import xml.etree.ElementTree as ET

ROOT_NAME = "mt-MRCA"


def normalise(label):
    """A mutation label as per-position keys: .X (unknown length) read as .1, and a
    multi-letter insertion split into one key per inserted letter (60.1TT -> 60.1T 60.2T)."""
    label = re.sub(r"\.X", ".1", label.strip())
    m = re.fullmatch(r"(\d+)\.(\d+)([ACGT]+)(!*)", label)
    if not m or len(m.group(3)) == 1:
        return [label]
    first = int(m.group(2))
    return [f"{m.group(1)}.{first + i}{base}{m.group(4)}" for i, base in enumerate(m.group(3))]


def read_xml(path):
    """Nodes in document order: name -> (xml parent, [labels])."""
    top = ET.parse(path).getroot().find("haplogroup")
    nodes = collections.OrderedDict()
    stack = [(top, None)]
    while stack:
        node, parent = stack.pop()
        name = node.get("name").strip()
        if name in nodes:
            sys.exit(f"duplicate haplogroup name {name!r}")
        labels = [key for p in node.find("details").findall("poly") if p.text and p.text.strip()
                  for key in normalise(p.text)]
        nodes[name] = (parent, labels)
        for child in reversed(node.findall("haplogroup")):
            stack.append((child, name))
    return nodes


def apply(profile, labels):
    profile = set(profile)
    for label in labels:
        if label.startswith("-"):
            profile.discard(label[1:])
            continue
        key = label.rstrip("!")
        if label.endswith("!"):
            profile.discard(key)
            profile.add(key + "!")
        else:
            profile.discard(key + "!")
            profile.add(key)
    return profile


def expected_profiles(nodes):
    profiles = {}
    for name, (parent, labels) in nodes.items():   # document order: parents first
        profiles[name] = apply(profiles[parent] if parent else set(), labels)
    return profiles


def reroot(nodes, new_root):
    """Parent links of the same tree rooted at new_root; children keep document order."""
    parent = {name: p for name, (p, _) in nodes.items()}
    path = [new_root]
    while parent[path[-1]] is not None:
        path.append(parent[path[-1]])
    for child, up in zip(path, path[1:]):
        parent[up] = child
    parent[new_root] = None
    return parent


def preorder(parent, root, order):
    children = collections.defaultdict(list)
    for name in order:
        if parent[name] is not None:
            children[parent[name]].append(name)
    out, stack = [], [root]
    while stack:
        name = stack.pop()
        out.append(name)
        stack.extend(reversed(children[name]))
    return out


def changes(before, after):
    """Tokens turning profile `before` into `after`, in position order."""
    tokens = set(after - before)
    explained = {gained[:-1] if gained.endswith("!") else gained + "!" for gained in tokens}
    tokens |= {"-" + lost for lost in before - after if lost not in explained}
    result = sorted(tokens, key=sort_key)
    if apply(before, result) != after:
        sys.exit(f"changes {result} do not rebuild the profile")
    return result


def sort_key(token):
    m = re.match(r"-?(\d+)(?:\.(\d+))?", token)
    return (int(m.group(1)), int(m.group(2) or 0), token)


def weights(nodes):
    counts = collections.Counter(label for _, labels in nodes.values() for label in labels)
    n_max = max(counts.values())
    return {label: round(10 - 9 * math.log(n) / math.log(n_max), 1) for label, n in counts.items()}


def main(xml_path, out_dir):
    nodes = read_xml(xml_path)
    profiles = expected_profiles(nodes)
    parent = reroot(nodes, ROOT_NAME)
    order = preorder(parent, ROOT_NAME, list(nodes))
    assert len(order) == len(nodes)
    with open(os.path.join(out_dir, "phylotree17.tsv"), "w") as out:
        out.write("# PhyloTree Build 17 (van Oven & Kayser 2016), rCRS notation, rooted at mt-MRCA.\n")
        out.write("# Generated by make_phylotree_table.py from phylotree17_rcrs.xml; see README.md.\n")
        out.write("# haplogroup\tparent\tchanges from the parent (X gains X, X! loses X)\n")
        for name in order:
            p = parent[name]
            before = profiles[p] if p else set()
            out.write(f"{name}\t{p or ''}\t{' '.join(changes(before, profiles[name]))}\n")
    with open(os.path.join(out_dir, "phylotree17_weights.tsv"), "w") as out:
        out.write("# Phylogenetic weight of every mutation of phylotree17.tsv; see README.md.\n")
        out.write("# mutation\tweight\n")
        for label, weight in sorted(weights(nodes).items(), key=lambda kv: sort_key(kv[0])):
            out.write(f"{label}\t{weight:.1f}\n")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
