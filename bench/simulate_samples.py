#!/usr/bin/env python3
"""The input files of simulate.py (samples.fasta, ref.fasta, root.fasta) in bounded memory.

simulate.py holds every aligned row three times as plain bytes, so a set of 500,000 genomes
needs more than 24 GB. This script takes the same options, draws the same random numbers in
the same order and writes byte for byte the same three files (for the options it shares),
but keeps each row compressed against the root's row (zlib with the root row as dictionary:
a few hundred bytes instead of 17,000). It writes no truth files: the scale bench needs only
the inputs.

  simulate_samples.py [--simulate path/to/simulate.py] <simulate.py options>
"""

import argparse
import os
import sys
import zlib


class _Captured(Exception):
    pass


def load_simulate(path):
    sys.path.insert(0, os.path.dirname(os.path.abspath(path)))
    import simulate  # noqa: E402
    return simulate


def parse_like_simulate(simulate, argv):
    """The options exactly as simulate.py reads them (its own parser, stopped after parsing)."""
    captured = {}
    original = argparse.ArgumentParser.parse_args

    def capture(self, *a, **k):
        captured["args"] = original(self, *a, **k)
        raise _Captured

    argparse.ArgumentParser.parse_args = capture
    try:
        simulate.main(argv)
    except _Captured:
        pass
    finally:
        argparse.ArgumentParser.parse_args = original
    return captured["args"]


class Packed:
    """Rows kept as zlib streams primed with the root's row."""

    def __init__(self, root_row):
        self.root_row = root_row

    def pack(self, row):
        c = zlib.compressobj(1, zdict=self.root_row)
        return c.compress(row) + c.flush()

    def unpack(self, blob):
        d = zlib.decompressobj(zdict=self.root_row)
        return d.decompress(blob) + d.flush()


def depth_first(g, st, events, enter):
    """Visits the genealogy from its root as simulate.py does: `enter(node)` leaves the node's
    events applied to st, and they are undone when its subtree is done."""
    stack = [(0, False)]
    while stack:
        node, leaving = stack.pop()
        if leaving:
            for ev in reversed(events[node]):
                st.undo(ev)
            continue
        enter(node)
        stack.append((node, True))
        for c in reversed(g.children[node]):
            stack.append((c, False))


def main(argv):
    own = argparse.ArgumentParser(add_help=False)
    here = os.path.dirname(os.path.abspath(__file__))
    own.add_argument("--simulate", default=os.path.join(here, "..", "..", "shared", "tools", "simulate.py"))
    known, rest = own.parse_known_args(argv)
    sim_mod = load_simulate(known.simulate)
    args = parse_like_simulate(sim_mod, rest)

    # From here on, the steps of simulate.main in the same order, so the same numbers are drawn.
    rng = sim_mod.random.Random(args.seed)
    script_dir = os.path.dirname(os.path.abspath(known.simulate))
    root_seq, _ = sim_mod.load_root(args.root, args.length, rng, script_dir)
    L = len(root_seq)
    N = args.samples
    n_leaves = N + (1 if args.ref_mode == "leaf" else 0)
    if args.model == "bursts":
        g = sim_mod.gen_bursts(rng, n_leaves, args.p_burst, args.burst_mean, args.alpha,
                               args.beta, args.group_min, args.growth)
    else:
        g = sim_mod.gen_coalescent(rng, n_leaves, args.growth if args.model == "growth" else 0.0)
    tips = g.leaves()
    names = {}
    ref_leaf = rng.choice(tips) if args.ref_mode == "leaf" else None
    if ref_leaf is not None:
        names[ref_leaf] = "REF"
    sample_tips = [t for t in tips if t != ref_leaf]
    if args.name_order == "random":
        rng.shuffle(sample_tips)
    width = max(4, len(str(N)))
    sample_names = []
    for k, t in enumerate(sample_tips):
        names[t] = "S%0*d" % (width, k + 1)
        sample_names.append(names[t])

    sim = sim_mod.Simulator(root_seq, args, rng)
    st = sim_mod.State(root_seq)
    events = [[] for _ in g.parent]

    def draw_events(node):  # the branch's events, applied to st as they are drawn
        p = g.parent[node]
        if p is not None:
            events[node] = sim.branch_events(st, g.height[p] - g.height[node])

    depth_first(g, st, events, draw_events)

    maxins = st.maxins
    rootpos = [0] * L
    off = 0
    for i in range(L):
        rootpos[i] = i + off
        off += maxins.get(i, 0)
    A = L + off
    anchors = sorted(a for a in maxins if maxins[a] > 0)

    def aligned(state):
        parts = []
        prev = 0
        for a in anchors:
            parts.append(bytes(state.seq[prev:a + 1]))
            s = state.ins.get(a, b"")
            parts.append(s + b"-" * (maxins[a] - len(s)))
            prev = a + 1
        parts.append(bytes(state.seq[prev:]))
        return b"".join(parts)

    root_row = aligned(sim_mod.State(root_seq))
    packed = Packed(root_row)
    rows = {}
    st = sim_mod.State(root_seq)

    def keep_leaf_row(node):
        for ev in events[node]:
            st.apply(ev)
        if not g.children[node]:
            rows[names[node]] = packed.pack(aligned(st))

    depth_first(g, st, events, keep_leaf_row)
    del events
    ref_row = root_row if args.ref_mode == "root" else packed.unpack(rows["REF"])

    cr_cols = (rootpos[L - 546], A) if L >= 16024 else None
    for name in sample_names:
        row, _ = sim_mod.mask_row(packed.unpack(rows[name]), rng, args, L, cr_cols)
        rows[name] = packed.pack(row)

    out = args.out
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "samples.fasta"), "w") as f:
        for name in sorted(sample_names):
            sim_mod.kitlib.write_fasta(f, [(name, packed.unpack(rows[name]).replace(b"-", b"").decode())],
                                       args.wrap)
    sim_mod.kitlib.write_fasta(os.path.join(out, "ref.fasta"),
                               [("REF", ref_row.replace(b"-", b"").decode())], args.wrap)
    sim_mod.kitlib.write_fasta(os.path.join(out, "root.fasta"),
                               [("ROOT", root_row.replace(b"-", b"").decode())], args.wrap)


if __name__ == "__main__":
    main(sys.argv[1:])
